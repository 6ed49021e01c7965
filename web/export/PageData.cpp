#include "web/export/PageData.h"

#include <QJsonArray>

#include "catalogue/FitRect.h"
#include "catalogue/Numbering.h"
#include "catalogue/WindowDesign.h"
#include "output/CopyPicture.h"
#include "web/export/PagePicture.h"

namespace pixaro::web {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QJsonObject Control(const design::ControlDesign& control) {
    QJsonObject json{{"left", control.Left},
                     {"top", control.Top},
                     {"width", control.Width},
                     {"height", control.Height}};
    if (!control.Caption.empty()) json["text"] = Text(control.Caption);
    if (!control.AccessibleName.empty()) json["name"] = Text(control.AccessibleName);
    return json;
}

QJsonObject Controls() {
    return {
        {"caption", Control(design::CaptionLabel)}, {"counter", Control(design::CounterLabel)},
        {"first", Control(design::FirstButton)},    {"previous", Control(design::PreviousButton)},
        {"next", Control(design::NextButton)},      {"last", Control(design::LastButton)},
        {"info", Control(design::InfoButton)},      {"print", Control(design::PrintButton)},
        {"copy", Control(design::CopyButton)},      {"orderForm", Control(design::OrderFormLink)},
        {"marquee", Control(design::PrizeMarquee)}, {"zoomHint", Control(design::ZoomHint)},
        {"prizeArea", Control(design::PrizeArea)},  {"list", Control(design::PictureList)}};
}

QJsonObject Texts() {
    QJsonArray info;
    for (std::string_view line : design::InfoLines) info.append(Text(line));
    return {{"notFound", Text(design::NotFoundText)},
            {"counter", "%1" + Text(CounterSeparator) + "%2"},
            {"listEntry", Text(ListEntryPrefix) + "%1"},
            {"prizeEntry", Text(PrizeEntryText)},
            {"previewName", Text(design::Preview.AccessibleName)},
            {"listName", Text(design::PictureList.AccessibleName)},
            {"previewHint", Text(design::PreviewHint)},
            {"info", info},
            {"infoCaption", Text(design::InfoCaption)},
            {"noPicture", QString::fromUtf8(NoPictureText)},
            {"noPictureCaption", QString::fromUtf8(NoPictureCaption)}};
}

}  // namespace

QJsonObject WindowData() {
    return {{"title", Text(design::WindowTitle)},
            {"stage", QJsonObject{{"width", design::StageWidth}, {"height", design::StageHeight}}},
            {"previewBox", Control(design::Preview)},
            {"page",
             QJsonObject{
                 {"width", PrintBoxWidth}, {"height", PrintBoxHeight}, {"margin", PrintMargin}}},
            {"panStep", design::PanStep},
            {"splashWindow",
             QJsonObject{{"width", design::SplashWidth}, {"height", design::SplashHeight}}},
            {"splashMilliseconds", design::SplashTimeMs},
            {"marqueeMilliseconds", design::MarqueeIntervalMs},
            {"controls", Controls()},
            {"texts", Texts()}};
}

}  // namespace pixaro::web
