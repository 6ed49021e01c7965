#!/usr/bin/env bash
# A private print service for the print tests: a cupsd of our own that listens only on a local
# socket, with cups-pdf queues writing their PDF files into the build tree. The machine's own
# print service and its queues are left alone.
#
#   cups-fixture.sh start <state-dir> <run-dir> <default|no-default>
#   cups-fixture.sh stop  <state-dir> <run-dir>
#
# <state-dir> (build tree) keeps the logs, the daemon's process id and out/<queue>/*.pdf.
# <run-dir> (short, world-traversable: the filters run as user lp and read the queue files)
# keeps the daemon's configuration, spool and socket <run-dir>/sock.
# Queues: PixaroPDF, a plain A4 page, the default printer unless no-default is asked for;
# PixaroBorder, the same page with an unprintable border of 18 pt left and right and 36 pt at
# top and bottom. The cups-pdf backend reads its settings only from
# /etc/cups/cups-pdf-<name>.conf; those two files carry names unique to <run-dir> and are
# removed on stop. Needs root, cups and printer-driver-cups-pdf.
set -euo pipefail
umask 022

action=${1:?start or stop}
state=$(realpath -m "${2:?state folder}")
run=$(realpath -m "${3:?run folder}")
tag=$(basename "$run")
pdf_conf() { echo "/etc/cups/cups-pdf-$tag-$1.conf"; }
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

stop() {
  if [[ -f $state/cupsd.pid ]]; then
    local pid
    pid=$(<"$state/cupsd.pid")
    if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == cupsd ]]; then
      kill "$pid"
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$state/cupsd.pid"
  fi
  rm -f "$(pdf_conf PixaroPDF)" "$(pdf_conf PixaroBorder)"
  case $run in /tmp/pixaro-cups-*) rm -rf "$run" ;; esac
}

write_config() {
  mkdir -p "$run"/{conf/ppd,spool/tmp,cache,state} "$state"/{log,home} \
    "$state/out/PixaroPDF" "$state/out/PixaroBorder"
  cat >"$run/conf/cupsd.conf" <<CONF
Listen $run/sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$run/conf/cups-files.conf" <<CONF
ServerRoot $run/conf
RequestRoot $run/spool
TempDir $run/spool/tmp
CacheDir $run/cache
StateDir $run/state
AccessLog $state/log/access_log
ErrorLog $state/log/error_log
PageLog $state/log/page_log
SystemGroup root
CONF
  for queue in PixaroPDF PixaroBorder; do
    printf 'Out %s\nAnonDirName %s\nLabel 0\n' "$state/out/$queue" "$state/out/$queue" \
      >"$(pdf_conf "$queue")"
  done
  sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 36 577 806"|' "$ppd" \
    >"$run/border.ppd"
}

start_daemon() {
  /usr/sbin/cupsd -f -c "$run/conf/cupsd.conf" -s "$run/conf/cups-files.conf" \
    </dev/null >>"$state/log/cupsd.out" 2>&1 &
  echo $! >"$state/cupsd.pid"
  for _ in $(seq 100); do
    if lpstat -r 2>/dev/null | grep -q 'is running'; then return 0; fi
    kill -0 "$(<"$state/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "cupsd did not come up:" >&2
  cat "$state/log/cupsd.out" "$state/log/error_log" >&2 2>/dev/null || true
  return 1
}

# lpadmin warns on every queue with a PPD file; its output is shown only when it fails.
admin() {
  lpadmin "$@" 2>>"$state/log/lpadmin.err" || { cat "$state/log/lpadmin.err" >&2; return 1; }
}

start() {
  [[ $(id -u) -eq 0 ]] || { echo "the print service fixture needs root" >&2; exit 1; }
  for tool in /usr/sbin/cupsd lpadmin lpstat pdftoppm /usr/lib/cups/backend/cups-pdf "$ppd"; do
    command -v "$tool" >/dev/null || [[ -e $tool ]] ||
      { echo "missing $tool (scripts/deps.sh installs it)" >&2; exit 1; }
  done
  if [[ -e $run && ! -O $run ]]; then echo "$run belongs to someone else" >&2; exit 1; fi
  stop
  rm -rf "$state/out" "$state/log"
  write_config
  export CUPS_SERVER=$run/sock
  start_daemon
  admin -p PixaroPDF -E -v "cups-pdf:/$tag-PixaroPDF" -P "$ppd"
  admin -p PixaroBorder -E -v "cups-pdf:/$tag-PixaroBorder" -P "$run/border.ppd"
  case ${4:?default or no-default} in
    default) admin -d PixaroPDF ;;
    no-default) ;;
    *) echo "unknown mode $4" >&2; exit 1 ;;
  esac
  lpstat -d -p
}

case $action in
  start) start "$@" ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop <state-dir> <run-dir> [default|no-default]" >&2; exit 1 ;;
esac
