// The catalogue's page: the viewer's main window in a browser. Classic script, no modules and
// no requests of its own beyond images and script tags, so that it runs from file:// as from
// any host. catalogue.js, loaded after this file, hands over the data and starts the page.
(function () {
  'use strict';

  // Decoded previews kept for paging: the one on show, those ahead and the one behind.
  const PREVIEW_CACHE_SIZE = 6;
  // Decoded full-screen pictures, which can be large: the one on show, the next and the last.
  const FULL_SCREEN_CACHE_SIZE = 3;
  // How far ahead of the picture on show the next piece of the catalogue is asked for.
  const CHUNK_LOOKAHEAD = 32;
  // Finger travel, in CSS pixels, that pages the preview and full screen; less is a tap.
  const SWIPE_DISTANCE = 40;
  // The full-screen control's side and its distance from the preview's corner, in CSS pixels
  // however the window is scaled: a fingertip's size.
  const CONTROL_SIZE = 36;
  const CONTROL_MARGIN = 6;
  // A wheel's notch as Chromium and Safari count it (wheelDeltaY), in lines (Firefox) and in
  // pixels (touchpads).
  const WHEEL_NOTCH = 120;
  const LINES_A_NOTCH = 3;
  const PIXELS_A_NOTCH = 100;
  // List rows added at a time, so that a list of 65,535 rows never holds up the page.
  const LIST_FILL_SLICE = 2048;

  const element = (id) => document.getElementById(id);
  // The page's elements, found once.
  const ui = {};
  const LABEL_BUTTONS = ['first', 'previous', 'next', 'last', 'info', 'print', 'copy'];

  let data = null;

  // ---- Numbering: 16-bit unsigned, as the viewer stores its numbers ----

  const numbers = {
    count: 0,
    current: 1,
    goFirst() { this.current = 1; },
    goLast() { this.current = this.count; },
    goPrevious() {
      if (this.current > 1) this.current -= 1;
      if (this.current === 0) this.current = 1;
    },
    goNext() {
      if (this.current < this.count) this.current += 1;
    },
    // No selection (-1) gives 65,535 with the prize row and 0 without.
    forListIndex(index, hasPrize) {
      this.current = (hasPrize ? index : index + 1) & 0xffff;
    },
  };

  const fill = (template, ...values) =>
    values.reduce((text, value, i) => text.replace('%' + (i + 1), String(value)), template);
  const counterText = (number) => fill(data.texts.counter, number, numbers.count);

  // ---- Data scripts: the one way to read data on file:// ----

  const chunkArrivals = new Map();
  const copyArrivals = new Map();
  const chunks = new Map(); // k -> entries, once here
  const chunkLoads = new Map(); // k -> promise of the entries, while on their way

  // Runs the script at `src` and resolves with what it hands to `arrivals` under `key`.
  function deliveredBy(src, arrivals, key) {
    return new Promise((resolve, reject) => {
      arrivals.set(key, resolve);
      const script = document.createElement('script');
      const settle = () => {
        script.remove();
        if (arrivals.get(key) !== resolve) return;
        arrivals.delete(key);
        reject(new Error('nothing delivered by ' + src));
      };
      script.onload = settle;
      script.onerror = settle;
      script.src = src;
      document.head.append(script);
    });
  }

  function deliver(arrivals, key, value) {
    const resolve = arrivals.get(key);
    if (!resolve) return;
    arrivals.delete(key);
    resolve(value);
  }

  // A piece that failed to come is asked for again next time.
  function loadChunk(k) {
    if (!chunkLoads.has(k)) {
      const load = deliveredBy('pixaro-web/pictures-' + k + '.js', chunkArrivals, k)
        .then((list) => { chunks.set(k, list); }, () => {})
        .finally(() => chunkLoads.delete(k));
      chunkLoads.set(k, load);
    }
    return chunkLoads.get(k);
  }

  const chunkOf = (number) => Math.floor((number - 1) / data.chunkSize);

  // The entry of picture `number` if its piece of the catalogue is here: null when the
  // catalogue has none (not found), undefined while the piece is still to come.
  function entryNow(number) {
    if (number < 1 || number > numbers.count) return null;
    const list = chunks.get(chunkOf(number));
    return list ? list[(number - 1) % data.chunkSize] || null : undefined;
  }

  function entryFor(number) {
    const entry = entryNow(number);
    if (entry !== undefined) return Promise.resolve(entry);
    return loadChunk(chunkOf(number)).then(() => entryNow(number) || null);
  }

  function requestChunkOf(number) {
    if (entryNow(number) === undefined) loadChunk(chunkOf(number));
  }

  // ---- Previews: decoded ahead, swapped in whole ----

  const previews = new Map(); // key -> img, oldest first

  function previewUrl(key, entry, suffix) {
    return 'pixaro-web/preview/' + key + suffix + '.' + entry.preview;
  }

  // The image under `key` in `cache` (oldest first), made when missing; beyond `size` the
  // oldest go, but never one that `holder` shows.
  function cachedImage(cache, size, holder, key, make) {
    let img = cache.get(key);
    if (img) {
      cache.delete(key);
    } else {
      img = make();
    }
    cache.set(key, img);
    for (const [oldKey, old] of cache) {
      if (cache.size <= size) break;
      if (old.parentNode !== holder) cache.delete(oldKey);
    }
    return img;
  }

  function previewImage(key, entry) {
    return cachedImage(previews, PREVIEW_CACHE_SIZE, ui.preview, key,
      () => makePreviewImage(key, entry));
  }

  function makePreviewImage(key, entry) {
    const [left, top, right, bottom] = entry.fit;
    const img = new Image(right - left, bottom - top);
    img.className = 'shown';
    img.alt = '';
    img.draggable = false;
    img.style.left = left + 'px';
    img.style.top = top + 'px';
    img.srcset = previewUrl(key, entry, '') + ' 1x, ' + previewUrl(key, entry, '@2x') + ' 2x';
    img.src = previewUrl(key, entry, '');
    img.decoded = img.decode().catch(() => {});
    return img;
  }

  // ---- The display step ----

  // What is on show: {key, entry}, or null. Keys are numbers as text, or "prize".
  let onShow = null;
  // Counts displays, so that one whose data came late never overwrites a later one.
  let displays = 0;
  let direction = 1;

  function setCaption(text, colour) {
    if (text !== null) ui.caption.textContent = text;
    ui.caption.dataset.colour = colour;
  }

  function clearPreview() {
    ui.preview.replaceChildren();
    ui.preview.classList.remove('showing');
  }

  // Shows `entry` under `key`; null shows the not-found state. The picture already on show
  // stays as it is; a damaged one is reported and leaves nothing on show.
  function showPicture(key, entry) {
    document.body.classList.remove('busy'); // whatever was waiting, this display ends it
    if (!entry) {
      onShow = null;
      setCaption(data.texts.notFound, 'red');
      clearPreview();
      return null;
    }
    if (onShow && onShow.key === key) return null;
    onShow = null;
    clearPreview();
    if (entry.error) {
      leaveFullScreen(); // the error box is the window's
      report(entry.error);
      return null;
    }
    const img = entry.preview ? previewImage(key, entry) : null;
    ui.preview.replaceChildren(...(img ? [img] : []));
    ui.preview.classList.add('showing');
    setCaption('Bilder/' + entry.name, 'white');
    onShow = { key, entry };
    return img;
  }

  function describePreview() {
    const shown = onShow ? onShow.entry.name : data.texts.notFound;
    ui.previewDescription.textContent = 'Bild ' + ui.counter.textContent + ': ' + shown;
  }

  // Shows picture `number`, at once when its entry is here; resolves once it is on screen.
  function showNumber(number) {
    const ticket = ++displays;
    setCaption(null, 'white');
    ui.counter.textContent = counterText(number);
    const entry = entryNow(number);
    if (entry !== undefined) return display(number, entry, ticket);
    document.body.classList.add('busy');
    return entryFor(number).then((late) => {
      if (ticket === displays) return display(number, late, ticket);
    });
  }

  function display(number, entry, ticket) {
    const img = showPicture(String(number), entry);
    describePreview();
    drawFullScreen(ticket);
    const onScreen = img ? img.decoded : Promise.resolve();
    onScreen.then(() => {
      if (ticket === displays) prepareNeighbours(number);
    });
    return onScreen;
  }

  // The pictures the next key press is likely to ask for, decoded before it comes.
  function prepareNeighbours(number) {
    requestChunkOf(number + direction * CHUNK_LOOKAHEAD);
    for (const neighbour of [number + direction, number + 2 * direction, number - direction]) {
      entryFor(neighbour).then((entry) => {
        if (entry && !entry.error && entry.preview) previewImage(String(neighbour), entry);
      });
    }
  }

  function step(rule) {
    const before = numbers.current;
    rule.call(numbers);
    if (numbers.current !== before) direction = numbers.current > before ? 1 : -1;
    showNumber(numbers.current);
  }

  function chooseListRow() {
    const before = numbers.current;
    numbers.forListIndex(ui.list.selectedIndex, Boolean(data.prize));
    if (numbers.current === 0) return playPrizeGame();
    direction = numbers.current >= before ? 1 : -1;
    showNumber(numbers.current);
  }

  // ---- Prize game ----

  // The current number stays: ">" goes on from the picture shown before the game.
  function playPrizeGame() {
    displays += 1;
    setCaption(null, 'white');
    ui.counter.textContent = counterText(0);
    if (data.prizeText) window.open(data.prizeText, '_blank', 'noopener');
    showPicture('prize', data.prize);
    describePreview();
  }

  let marqueeTimer = 0;
  let marqueeText = [];

  function turnMarquee() {
    marqueeText.push(marqueeText.shift());
    ui.marquee.textContent = marqueeText.join('');
  }

  function runMarquee(on) {
    clearInterval(marqueeTimer);
    marqueeTimer = on && data.prize ? setInterval(turnMarquee, data.marqueeMilliseconds) : 0;
  }

  // ---- Messages ----

  function showMessage(caption, lines, icon) {
    ui.messageCaption.textContent = caption;
    ui.messageText.replaceChildren(...lines.map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
    ui.message.classList.toggle('plain', !icon);
    if (!ui.message.open) ui.message.showModal();
  }

  // The default error dialog: the application's title, a stop icon, the error's text.
  function report(text) {
    showMessage(data.title, [text], true);
  }

  function showInfo() {
    showMessage(data.texts.infoCaption, data.texts.info, false);
  }

  // ---- Copy and print ----

  function download(href, name) {
    const link = document.createElement('a');
    link.href = href;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
  }

  // Browsers ignore `download` for file:// links, so from a stick the bytes come as a script
  // and leave as a Blob.
  function copyShown() {
    if (!onShow) {
      showMessage(data.texts.noPictureCaption, [data.texts.noPicture], false);
      return;
    }
    const { key, entry } = onShow;
    if (location.protocol !== 'file:') {
      download(encodeURI(entry.original), entry.name);
      return;
    }
    deliveredBy('pixaro-web/copy/' + key + '.js', copyArrivals, key).then((base64) => {
      const text = atob(base64);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      download(url, entry.name);
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    }, () => {}); // a folder without its copy scripts has nothing to hand out
  }

  function printShown() {
    if (!onShow) return;
    const { entry } = onShow;
    if (entry.naturalError) {
      report(entry.naturalError);
      return;
    }
    const picture = ui.printPicture;
    picture.removeAttribute('src');
    picture.width = entry.print[0];
    picture.height = entry.print[1];
    picture.src = entry.natural;
    picture.decode().catch(() => {}).then(() => window.print());
  }

  function setUpPrintPage() {
    const sheet = document.head.appendChild(document.createElement('style')).sheet;
    sheet.insertRule('@page { size: A4 portrait; }');
    sheet.cssRules[0].style.setProperty('margin', data.page.margin);
  }

  // ---- Zoom and pan ----

  // The zoomed picture's size and place in window pixels, and the grab point of a drag.
  const zoom = { active: false, width: 0, height: 0, left: 0, top: 0, grab: null };

  // Where a dragged edge may rest on one axis: a picture larger than the window stays between
  // `limit` (negative) and 0, a smaller one only ever rests flush with one of its edges.
  function panPosition(candidate, limit) {
    if (candidate < limit) return limit;
    if (candidate < 0) return candidate;
    return 0;
  }

  function moveNatural(left, top) {
    zoom.left = left;
    zoom.top = top;
    ui.natural.style.left = left + 'px';
    ui.natural.style.top = top + 'px';
  }

  function panTo(left, top) {
    moveNatural(panPosition(left, data.stage.width - zoom.width),
      panPosition(top, data.stage.height - zoom.height));
  }

  function panBy(dx, dy) {
    panTo(zoom.left + dx, zoom.top + dy);
  }

  function toggleZoom() {
    if (zoom.active) leaveZoom();
    else enterZoom();
  }

  // With nothing on show there is nothing to enlarge. A picture whose natural size could not
  // be drawn fails as the window's does: reported, and nothing is on show afterwards.
  function enterZoom() {
    if (!onShow) return;
    const { entry } = onShow;
    if (entry.naturalError) {
      onShow = null;
      clearPreview();
      describePreview();
      report(entry.naturalError);
      return;
    }
    const natural = ui.natural;
    natural.removeAttribute('src');
    natural.width = entry.width;
    natural.height = entry.height;
    natural.alt = 'Bilder/' + entry.name;
    natural.src = entry.natural;
    zoom.active = true;
    zoom.width = entry.width;
    zoom.height = entry.height;
    zoom.grab = null;
    moveNatural(0, 0);
    document.body.classList.add('zoomed');
    runMarquee(false);
    natural.focus({ preventScroll: true });
  }

  function leaveZoom() {
    const hadFocus = document.activeElement === ui.natural;
    zoom.active = false;
    zoom.grab = null;
    document.body.classList.remove('zoomed');
    ui.natural.removeAttribute('src');
    runMarquee(true);
    if (hadFocus) ui.preview.focus({ preventScroll: true });
  }

  // A pointer's place in window pixels, however the stage is scaled.
  function stagePoint(event) {
    const box = ui.stage.getBoundingClientRect();
    const scale = box.width / data.stage.width;
    return {
      x: Math.floor((event.clientX - box.left) / scale),
      y: Math.floor((event.clientY - box.top) / scale),
    };
  }

  // The browser reports a double-click after both of its presses, so the press that came
  // with the double-click into zoom never reaches a zoomed picture: every press there grabs.
  function grabNatural(event) {
    if (!zoom.active || !(event.buttons & 1)) return;
    const at = stagePoint(event);
    zoom.grab = { x: at.x - zoom.left, y: at.y - zoom.top };
    ui.natural.setPointerCapture(event.pointerId);
  }

  function dragNatural(event) {
    if (!zoom.active || !zoom.grab) return;
    const at = stagePoint(event);
    panTo(at.x - zoom.grab.x, at.y - zoom.grab.y);
  }

  function releaseNatural() {
    zoom.grab = null;
  }

  // ---- Swipe on the preview ----

  let swipe = null;

  function startSwipe(event) {
    swipe = event.pointerType === 'mouse' || zoom.active
      ? null
      : { id: event.pointerId, x: event.clientX, y: event.clientY };
  }

  function endSwipe(event) {
    if (!swipe || swipe.id !== event.pointerId) return;
    const way = swipeWay(event.clientX - swipe.x, event.clientY - swipe.y);
    swipe = null;
    if (way) commands[way]();
  }

  // A finger drawn sideways far enough pages: 'next' to the left, 'previous' to the right.
  function swipeWay(dx, dy) {
    if (Math.abs(dx) < SWIPE_DISTANCE || Math.abs(dx) < 2 * Math.abs(dy)) return null;
    return dx < 0 ? 'next' : 'previous';
  }

  // ---- Full screen: the picture on show alone on black ----

  // The browser shows the stage as its full screen; where it cannot or will not, the stage
  // covers the page alone. `shownOn`: the number on show when full screen began.
  const fullScreen = {
    active: false, shownOn: 0, returnFocus: null, focusOnExit: false, wheel: 0, finger: null,
    captionFade: null,
  };
  const fullScreenImages = new Map(); // key -> img, oldest first

  // The best the export has: the natural size, else the preview for dense screens.
  function fullScreenUrl(key, entry) {
    if (entry.natural) return entry.natural;
    return entry.preview ? previewUrl(key, entry, '@2x') : null;
  }

  function fullScreenImage(key, entry) {
    const src = fullScreenUrl(key, entry);
    if (!src) return null;
    return cachedImage(fullScreenImages, FULL_SCREEN_CACHE_SIZE, ui.fullScreenPicture, key, () => {
      const img = new Image();
      img.className = 'shown';
      img.alt = '';
      img.draggable = false;
      img.src = src;
      img.decoded = img.decode().catch(() => {});
      return img;
    });
  }

  // On the stage that covers only the page (a show that opened by itself, a browser that
  // refused) the command asks for the browser's full screen, and leaves where it cannot have it.
  function toggleFullScreen() {
    if (!fullScreen.active) {
      enterFullScreen();
    } else if (document.fullscreenElement === ui.fullScreen || !ui.fullScreen.requestFullscreen) {
      leaveFullScreen();
    } else {
      ui.fullScreen.requestFullscreen({ navigationUI: 'hide' }).catch(leaveFullScreen);
    }
  }

  function enterFullScreen() {
    if (fullScreen.active) return;
    if (zoom.active) leaveZoom();
    fullScreen.active = true;
    fullScreen.shownOn = numbers.current;
    fullScreen.returnFocus = document.activeElement;
    ui.fullScreen.hidden = false;
    ui.frame.inert = true; // neither the focus nor a screen reader reaches the window behind
    document.body.classList.add('full-screen');
    runMarquee(false);
    ui.fullScreen.focus({ preventScroll: true });
    requestBrowserFullScreen();
    drawFullScreen(displays);
  }

  // Browsers go full screen only at a gesture of the user's; without one the stage stays as
  // it is, over the whole page.
  function requestBrowserFullScreen() {
    if (!ui.fullScreen.requestFullscreen) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    ui.fullScreen.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }

  // Back to the window on the number full screen ended on, the list's row with it.
  function leaveFullScreen() {
    if (!fullScreen.active) return;
    stopSlideShow();
    fullScreen.active = false;
    fullScreen.captionFade?.cancel();
    ui.fullScreen.hidden = true;
    ui.fullScreenPicture.replaceChildren();
    ui.frame.inert = false;
    document.body.classList.remove('full-screen');
    runMarquee(true);
    if (numbers.current !== fullScreen.shownOn) selectListRow(numbers.current);
    if (document.fullscreenElement === ui.fullScreen) document.exitFullscreen().catch(() => {});
    giveFocusBack();
  }

  // The browser's full screen holds the focus until it has ended.
  function giveFocusBack() {
    fullScreen.focusOnExit = Boolean(document.fullscreenElement);
    if (fullScreen.focusOnExit) return;
    const back = fullScreen.returnFocus;
    const shown = back && back !== document.body && back.getClientRects().length > 0;
    (shown ? back : ui.list).focus({ preventScroll: true });
  }

  function selectListRow(number) {
    const row = data.prize ? number : number - 1;
    if (row >= 0 && row < ui.list.options.length) ui.list.selectedIndex = row;
  }

  // The browser leaves its full screen by itself (Escape, F11, another tab): the page
  // follows. One that comes after full screen has ended is given back.
  function followBrowserFullScreen() {
    const inBrowser = document.fullscreenElement === ui.fullScreen;
    if (inBrowser && !fullScreen.active) document.exitFullscreen().catch(() => {});
    else if (!inBrowser && fullScreen.focusOnExit) giveFocusBack();
    else if (!inBrowser) leaveFullScreen();
  }

  // What the window shows, drawn for the screen: the picture or the not-found text, the
  // counter and the name for a moment, and the same said to a screen reader.
  function drawFullScreen(ticket) {
    if (!fullScreen.active) return;
    const name = onShow ? onShow.entry.name : data.texts.notFound;
    const img = onShow ? fullScreenImage(onShow.key, onShow.entry) : null;
    ui.fullScreenPicture.replaceChildren(...(img ? [img] : []));
    ui.fullScreenNotFound.hidden = onShow !== null;
    const counter = ui.counter.textContent;
    showFullScreenCaption(onShow ? counter + '\n' + name : counter);
    announce(fill(data.texts.fullScreenAnnouncement, numbers.current, numbers.count, name));
    (img ? img.decoded : Promise.resolve()).then(() => {
      if (ticket === displays) prepareFullScreenNeighbours();
    });
  }

  // The pictures the next step shows, decoded before it comes: the show's next slide, or
  // those on either side.
  function prepareFullScreenNeighbours() {
    if (!fullScreen.active) return;
    const number = numbers.current;
    const ahead = slideShow.running
      ? [nextSlideNumber()]
      : [number + direction, number - direction];
    for (const neighbour of ahead) {
      entryFor(neighbour).then((entry) => {
        if (entry && !entry.error && fullScreen.active) fullScreenImage(String(neighbour), entry);
      });
    }
  }

  function showFullScreenCaption(text) {
    const caption = ui.fullScreenCaption;
    caption.textContent = text;
    fullScreen.captionFade?.cancel();
    fullScreen.captionFade = caption.animate([{ opacity: 1 }, { opacity: 0 }], {
      delay: data.fullScreenCaptionMilliseconds,
      duration: data.fullScreenFadeMilliseconds,
      fill: 'forwards',
    });
  }

  function announce(text) {
    ui.fullScreenAnnouncement.textContent = text;
  }

  // While the show runs any press stops it and does nothing else. A mouse pages by the third
  // it presses, as in the program; a finger pages by a swipe or a tap on the side thirds, and
  // a tap in the middle starts the show, which it has no key for.
  function pressFullScreen(event) {
    fullScreen.finger = null;
    if (slideShow.running) {
      stopSlideShow();
      return;
    }
    if (event.pointerType !== 'mouse') {
      fullScreen.finger = { id: event.pointerId, x: event.clientX, y: event.clientY };
    } else if (event.button === 0) {
      pageByThird(event.clientX, null);
    }
  }

  function liftFinger(event) {
    const finger = fullScreen.finger;
    if (!finger || finger.id !== event.pointerId) return;
    fullScreen.finger = null;
    const [dx, dy] = [event.clientX - finger.x, event.clientY - finger.y];
    const way = swipeWay(dx, dy);
    if (way) commands[way]();
    else if (Math.hypot(dx, dy) < SWIPE_DISTANCE) pageByThird(event.clientX, startSlideShow);
  }

  function pageByThird(x, middle) {
    const width = ui.fullScreen.clientWidth;
    if (x < width / 3) commands.fullScreenPrevious();
    else if (x >= width - width / 3) commands.fullScreenNext();
    else if (middle) middle();
  }

  // One step a notch, the wheel's small turns adding up to one; away from the user goes back.
  function turnWheel(event) {
    event.preventDefault();
    if (slideShow.running) {
      stopSlideShow();
      return;
    }
    fullScreen.wheel += wheelNotches(event);
    for (; fullScreen.wheel >= 1; fullScreen.wheel -= 1) commands.fullScreenPrevious();
    for (; fullScreen.wheel <= -1; fullScreen.wheel += 1) commands.fullScreenNext();
  }

  // Firefox gives lines where the mode is asked for first; a whole number of Chromium's notches
  // is a wheel's, anything else a touchpad's pixels.
  function wheelNotches(event) {
    if (event.deltaMode === WheelEvent.DOM_DELTA_LINE) return -event.deltaY / LINES_A_NOTCH;
    if (event.deltaMode === WheelEvent.DOM_DELTA_PAGE) return -event.deltaY;
    const notches = event.wheelDeltaY / WHEEL_NOTCH;
    return Number.isInteger(notches) && notches !== 0 ? notches : -event.deltaY / PIXELS_A_NOTCH;
  }

  // ---- The slide show ----

  // `wakeLock`: the screen kept on while the show runs, where the browser can (a promise of
  // the lock, or null).
  const slideShow = { running: false, seconds: 0, timer: 0, wakeLock: null };

  function toggleSlideShow() {
    if (slideShow.running) stopSlideShow();
    else startSlideShow();
  }

  function startSlideShow() {
    enterFullScreen();
    slideShow.running = true;
    restartSlideTimer();
    holdScreenOn();
    prepareFullScreenNeighbours();
  }

  function stopSlideShow() {
    if (!slideShow.running) return;
    slideShow.running = false;
    clearInterval(slideShow.timer);
    letScreenOff();
  }

  function restartSlideTimer() {
    clearInterval(slideShow.timer);
    slideShow.timer = setInterval(nextSlide, slideShow.seconds * 1000);
  }

  // From the last picture back to the first; the prize, which has no number, never comes.
  const nextSlideNumber = () => (numbers.current >= numbers.count ? 1 : numbers.current + 1);

  function nextSlide() {
    step(numbers.current >= numbers.count ? numbers.goFirst : numbers.goNext);
  }

  // One of the program's lengths up or down, kept within them; a running show goes on at it.
  function changeSlideLength(longer) {
    const { lengths } = data.slideShow;
    const { seconds } = slideShow;
    slideShow.seconds = longer
      ? lengths.find((length) => length > seconds) ?? lengths[lengths.length - 1]
      : lengths.findLast((length) => length < seconds) ?? lengths[0];
    if (slideShow.running) restartSlideTimer();
    const text = fill(data.texts.slideLength, slideShow.seconds);
    showFullScreenCaption(text);
    announce(text);
  }

  // A lock held before, which a hidden page has lost, is let go first.
  function holdScreenOn() {
    if (!navigator.wakeLock) return;
    slideShow.wakeLock = letGo(slideShow.wakeLock)
      .then(() => navigator.wakeLock.request('screen'))
      .catch(() => null);
  }

  function letScreenOff() {
    letGo(slideShow.wakeLock);
    slideShow.wakeLock = null;
  }

  const letGo = (held) => Promise.resolve(held).then((lock) => lock?.release()).catch(() => {});

  // A hidden page loses its lock; it is asked for again when the page comes back.
  function holdScreenOnAgain() {
    if (document.visibilityState === 'visible' && slideShow.running) holdScreenOn();
  }

  // A folder with the slide-show file opens as a show, once the splash has gone.
  function startSlideShowByItself() {
    if (!data.slideShow.byItself) return;
    if (ui.splash.open) ui.splash.addEventListener('close', startSlideShow, { once: true });
    else startSlideShow();
  }

  // ---- Label-button feedback: the window's colour rules ----

  // The label-button a left press holds: moves go to it until the release, wherever they are.
  let heldButton = null;

  function setFeedback(button, feedback) {
    if (button.dataset.feedback !== feedback) button.dataset.feedback = feedback;
  }

  function highlight(button) {
    for (const each of ui.labelButtons) setFeedback(each, each === button ? 'hover' : '');
  }

  function resetFeedback() {
    for (const each of ui.labelButtons) setFeedback(each, '');
  }

  function routeMove(event) {
    const target = heldButton || event.target;
    if (ui.labelButtons.includes(target)) highlight(target);
    else if (ui.resetGroup.includes(target)) resetFeedback();
  }

  function routePress(event) {
    if (!ui.labelButtons.includes(event.target)) return;
    setFeedback(event.target, 'pressed');
    if (event.button === 0) heldButton = event.target;
  }

  // ---- Commands and keys ----

  const firstPicture = () => step(numbers.goFirst);
  const previousPicture = () => step(numbers.goPrevious);
  const nextPicture = () => step(numbers.goNext);
  const lastPicture = () => step(numbers.goLast);

  // What the page's keys, label-buttons and gestures run, under the names of the program's
  // command table.
  const commands = {
    first: firstPicture,
    previous: previousPicture,
    next: nextPicture,
    last: lastPicture,
    info: showInfo,
    print: printShown,
    copy: copyShown,
    zoom: toggleZoom,
    leaveZoom,
    panLeft: () => panBy(data.panStep, 0),
    panRight: () => panBy(-data.panStep, 0),
    panUp: () => panBy(0, data.panStep),
    panDown: () => panBy(0, -data.panStep),
    fullScreen: toggleFullScreen,
    slideShow: toggleSlideShow,
    fullScreenFirst: firstPicture,
    fullScreenPrevious: previousPicture,
    fullScreenNext: nextPicture,
    fullScreenLast: lastPicture,
    leaveFullScreen,
    longerSlides: () => changeSlideLength(true),
    shorterSlides: () => changeSlideLength(false),
  };
  // The keys that go on with the show, and those that leave full screen as they stop it.
  const SLIDE_SHOW_COMMANDS = ['slideShow', 'longerSlides', 'shorterSlides'];
  const LEAVING_COMMANDS = ['fullScreen', 'leaveFullScreen'];
  // Held alone, these make no key of their own: Shift on its way to "+" must not stop the show.
  const MODIFIERS = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS'];

  // The commands whose keys work while their control shows are the label-buttons', and a
  // label-button's id is its command's name.
  const controlShows = (name) => element(name).getClientRects().length > 0;

  // The program's list never loses the focus and has Home and End for its own; here the focus
  // can leave it, and off the list they stand for "<<" and ">>".
  const OFF_LIST_KEYS = new Map([['Home', 'first'], ['End', 'last']]);

  // 'ArrowLeft', 'Ctrl+p' ... -> the key's commands in the table's order.
  const keyCommands = new Map();
  const keyName = (key, ctrl) => (ctrl ? 'Ctrl+' : '') + key;

  function bindKeys() {
    const bind = (name, command) => {
      if (!keyCommands.has(name)) keyCommands.set(name, []);
      keyCommands.get(name).push(command);
    };
    for (const command of data.commands) {
      for (const { key, ctrl } of command.keys) bind(keyName(key, ctrl), command);
      for (const [key, name] of OFF_LIST_KEYS) if (name === command.name) bind(key, command);
    }
  }

  // Whether a command's keys work now, as the command table says. Full screen has its own
  // keys and those that work everywhere.
  function available({ name, when }) {
    if (when === 'everywhere') return true;
    if (fullScreen.active) return when === 'inFullScreen';
    switch (when) {
      case 'whileControlShows': return controlShows(name);
      case 'whileEnlarged': return zoom.active;
      case 'whilePictureShows': return zoom.active || onShow !== null;
      case 'always': return true;
      default: return false;
    }
  }

  // A command of zoom outside it, or of full screen outside it.
  const ofViewNotShown = ({ when }) =>
    (when === 'whileEnlarged' && !zoom.active) || (when === 'inFullScreen' && !fullScreen.active);

  // The key as the data names it: a letter in lower case, and Cmd as Ctrl. With Shift held a
  // letter or a named key is none of the table's, as in the program, while a sign such as "+"
  // may need Shift on the way; Alt's keys are the browser's and the desktop's.
  function pressedKey(event) {
    const sign = event.key.length === 1 && event.key !== ' ' && !/\p{L}/u.test(event.key);
    if (event.altKey || (event.shiftKey && !sign)) return null;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    return keyName(key, event.ctrlKey || event.metaKey);
  }

  // Keys the focused control keeps: Enter presses a button or follows a link, Space presses a
  // button, and the list has Home and End.
  function keptByFocus(event) {
    if (event.key === 'Enter') return Boolean(event.target.closest('button, a'));
    if (event.key === ' ') return Boolean(event.target.closest('button'));
    return OFF_LIST_KEYS.has(event.key) && document.activeElement === ui.list;
  }

  // While the show runs, a key other than its own stops it and stays on the picture; the keys
  // that leave full screen still leave it. Says whether the key is done with.
  function stopsSlideShow(event, bound) {
    if (!slideShow.running || MODIFIERS.includes(event.key)) return false;
    if (bound.some(({ name }) => SLIDE_SHOW_COMMANDS.includes(name))) return false;
    stopSlideShow();
    if (bound.some(({ name }) => LEAVING_COMMANDS.includes(name))) return false;
    event.preventDefault();
    return true;
  }

  // As in the program: the first of the key's commands that works now runs, and the key is the
  // page's even when none does, except that keys working only in zoom or only in full screen
  // are the list's and the browser's outside it.
  function onKey(event) {
    if (ui.message.open || ui.splash.open) return;
    const bound = keyCommands.get(pressedKey(event)) || [];
    if (stopsSlideShow(event, bound)) return;
    if (!bound.length || keptByFocus(event)) return;
    if (bound.every(ofViewNotShown)) return;
    event.preventDefault();
    const command = bound.find(available);
    if (command) commands[command.name]();
  }

  // A double-click on a label-button is one click and a second press, as in the window.
  function onLabelButtonClick(event) {
    if (event.detail > 0 && event.detail % 2 === 0) return;
    commands[event.currentTarget.id]();
  }

  // ---- Layout ----

  function place(target, box) {
    target.style.left = box.left + 'px';
    target.style.top = box.top + 'px';
    target.style.width = box.width + 'px';
    target.style.height = box.height + 'px';
  }

  // A speaking user says what the button shows: a word on it that its name lacks joins the
  // name ("Drucken, Print"); signs such as "<<" are not said and stay out.
  function nameWithLabel({ name, text }) {
    return /\p{L}/u.test(text) && !name.includes(text) ? name + ', ' + text : name;
  }

  function layOut() {
    const { controls, stage } = data;
    document.title = data.title;
    place(ui.stage, { left: 0, top: 0, width: stage.width, height: stage.height });
    place(ui.preview, data.previewBox);
    ui.preview.setAttribute('aria-label', data.texts.previewName);
    ui.preview.title = data.texts.previewHint;
    for (const name of LABEL_BUTTONS) {
      const button = element(name);
      place(button, controls[name]);
      button.textContent = controls[name].text;
      button.setAttribute('aria-label', nameWithLabel(controls[name]));
    }
    place(ui.caption, controls.caption);
    ui.caption.textContent = controls.caption.text;
    place(ui.counter, controls.counter);
    ui.counter.textContent = controls.counter.text;
    place(ui.zoomHint, controls.zoomHint);
    ui.zoomHint.textContent = controls.zoomHint.text;
    place(ui.list, controls.list);
    ui.list.setAttribute('aria-label', data.texts.listName);
    place(ui.orderForm, controls.orderForm);
    place(ui.marquee, controls.marquee);
    place(ui.prizeArea, controls.prizeArea);
    ui.fullScreenControl.setAttribute('aria-label', data.texts.fullScreenControl);
    ui.fullScreenControl.title = data.texts.fullScreenControl;
    ui.fullScreen.setAttribute('aria-label', data.texts.fullScreenControl);
    ui.fullScreenNotFound.textContent = data.texts.notFound;
    fitToViewport();
  }

  // Scaled to the width where the viewport is narrower than the window, 1:1 elsewhere.
  function fitToViewport() {
    const { width, height } = data.stage;
    const scale = Math.min(1, window.innerWidth / width);
    ui.stage.style.transform = scale < 1 ? 'scale(' + scale + ')' : '';
    ui.frame.style.width = width * scale + 'px';
    ui.frame.style.height = height * scale + 'px';
    placeFullScreenControl(scale);
  }

  // In the preview's top right corner, a fingertip's size on any screen.
  function placeFullScreenControl(scale) {
    const { left, top, width } = data.previewBox;
    const size = CONTROL_SIZE / scale;
    const margin = CONTROL_MARGIN / scale;
    place(ui.fullScreenControl,
      { left: left + width - size - margin, top: top + margin, width: size, height: size });
  }

  function setUpBackground() {
    const { src, src2x, width, height } = data.background;
    ui.background.width = width;
    ui.background.height = height;
    ui.background.decoding = 'async'; // never holds back the frame that brings picture 1
    ui.background.srcset = src + ' 1x, ' + src2x + ' 2x';
    ui.background.src = src;
  }

  function setUpPrizeGame() {
    const hasPrize = Boolean(data.prize);
    ui.marquee.hidden = !hasPrize;
    ui.prizeArea.hidden = !hasPrize;
    if (!hasPrize) return;
    marqueeText = Array.from(data.controls.marquee.text);
    ui.marquee.textContent = data.controls.marquee.text;
    ui.marquee.setAttribute('aria-label', data.controls.marquee.name);
    ui.prizeArea.setAttribute('aria-label', data.controls.prizeArea.name);
    runMarquee(true);
  }

  function setUpOrderForm() {
    if (!data.orderForm) return;
    ui.orderForm.href = data.orderForm;
    ui.orderForm.textContent = data.controls.orderForm.text;
    ui.orderForm.hidden = false;
  }

  // The splash stands over the window while picture 1 comes in, never in its way.
  function showSplash() {
    const { src, src2x, width, height } = data.splash;
    ui.splash.style.width = data.splashWindow.width + 'px';
    ui.splash.style.height = data.splashWindow.height + 'px';
    const img = ui.splash.querySelector('img');
    img.width = width;
    img.height = height;
    img.srcset = src + ' 1x, ' + src2x + ' 2x';
    img.src = src;
    ui.splash.setAttribute('aria-label', data.title);
    const close = () => ui.splash.close();
    const timer = setTimeout(close, data.splashMilliseconds);
    ui.splash.addEventListener('click', close);
    ui.splash.addEventListener('close', () => clearTimeout(timer));
    ui.splash.showModal();
  }

  // Idle time only: a long list's rows must not hold up the pieces of the catalogue the
  // pictures on their way need.
  const whenIdle = window.requestIdleCallback || ((task) => setTimeout(task, 10));

  // A list of 65,535 rows is filled slice by slice once picture 1 is on screen: decoded, and
  // drawn in a frame that has gone out before the first row is made.
  function fillList() {
    const rows = numbers.count + (data.prize ? 1 : 0);
    let next = 0;
    const addSlice = () => {
      const slice = document.createDocumentFragment();
      for (const end = Math.min(rows, next + LIST_FILL_SLICE); next < end; next += 1) {
        slice.append(new Option(listEntry(next)));
      }
      ui.list.append(slice);
      if (next < rows) whenIdle(addSlice);
    };
    requestAnimationFrame(() => requestAnimationFrame(() => whenIdle(addSlice)));
  }

  function listEntry(index) {
    if (data.prize && index === 0) return data.texts.prizeEntry;
    return fill(data.texts.listEntry, data.prize ? index : index + 1);
  }

  function findElements() {
    const ids = {
      frame: 'frame', stage: 'stage', background: 'background', preview: 'preview',
      counter: 'counter', caption: 'caption', list: 'list', marquee: 'marquee',
      prizeArea: 'prize-area', orderForm: 'order-form', zoomHint: 'zoom-hint',
      natural: 'natural', splash: 'splash', message: 'message',
      messageCaption: 'message-caption', messageText: 'message-text',
      printPicture: 'print-picture', previewDescription: 'preview-description',
      fullScreenControl: 'full-screen-control', fullScreen: 'full-screen',
      fullScreenPicture: 'full-screen-picture', fullScreenNotFound: 'full-screen-not-found',
      fullScreenCaption: 'full-screen-caption', fullScreenAnnouncement: 'full-screen-announcement',
    };
    for (const [name, id] of Object.entries(ids)) ui[name] = element(id);
    ui.labelButtons = LABEL_BUTTONS.map(element);
    ui.resetGroup = [ui.background, ui.caption, ui.counter, ui.prizeArea];
  }

  function wireEvents() {
    for (const button of ui.labelButtons) button.addEventListener('click', onLabelButtonClick);
    document.addEventListener('pointermove', routeMove);
    ui.stage.addEventListener('pointerdown', routePress);
    window.addEventListener('pointerup', () => { heldButton = null; });
    window.addEventListener('pointercancel', () => { heldButton = null; });
    ui.list.addEventListener('change', chooseListRow);
    ui.prizeArea.addEventListener('click', playPrizeGame);
    ui.preview.addEventListener('dblclick', (event) => doubleClickPicture(event, enterZoom));
    ui.preview.addEventListener('pointerdown', startSwipe);
    ui.preview.addEventListener('pointerup', endSwipe);
    ui.preview.addEventListener('pointercancel', () => { swipe = null; });
    ui.natural.addEventListener('dblclick', (event) => doubleClickPicture(event, leaveZoom));
    ui.natural.addEventListener('pointerdown', grabNatural);
    ui.natural.addEventListener('pointermove', dragNatural);
    ui.natural.addEventListener('pointerup', releaseNatural);
    ui.natural.addEventListener('lostpointercapture', releaseNatural);
    ui.fullScreenControl.addEventListener('click', enterFullScreen);
    ui.fullScreen.addEventListener('pointerdown', pressFullScreen);
    ui.fullScreen.addEventListener('pointerup', liftFinger);
    ui.fullScreen.addEventListener('pointercancel', () => { fullScreen.finger = null; });
    ui.fullScreen.addEventListener('wheel', turnWheel, { passive: false });
    ui.fullScreen.addEventListener('contextmenu', (event) => event.preventDefault());
    document.addEventListener('fullscreenchange', followBrowserFullScreen);
    document.addEventListener('visibilitychange', holdScreenOnAgain);
    document.addEventListener('keydown', onKey);
    window.addEventListener('resize', fitToViewport);
  }

  // With Ctrl (or Cmd) held a double-click on the picture goes to full screen.
  function doubleClickPicture(event, otherwise) {
    if (event.ctrlKey || event.metaKey) enterFullScreen();
    else otherwise();
  }

  // The start-up: picture 1 first, everything that could compete with it after.
  function start(catalogue) {
    if (data) return;
    data = catalogue;
    numbers.count = data.count;
    slideShow.seconds = data.slideShow.seconds;
    findElements();
    layOut();
    chunks.set(0, data.pictures);
    const firstOnScreen = showNumber(numbers.current);
    setUpBackground();
    setUpPrizeGame();
    setUpOrderForm();
    setUpPrintPage();
    bindKeys();
    wireEvents();
    document.body.classList.remove('starting');
    firstOnScreen.then(fillList);
    // In the first frame, rather than in a layout forced ahead of it: the list takes the focus,
    // which a start-up dialog gives back when it closes.
    requestAnimationFrame(() => {
      ui.list.focus({ preventScroll: true });
      if (data.startUpError) report(data.startUpError);
      else if (data.splash) showSplash();
      startSlideShowByItself();
    });
  }

  window.Pixaro = {
    catalogue: start,
    pictures: (k, list) => deliver(chunkArrivals, k, list),
    copy: (key, base64) => deliver(copyArrivals, key, base64),
  };
})();
