#pragma once

// Content folders with one problem planted in each, and what the publisher's check says of
// them: the Linux check's tests and the Windows check's under Wine read the same table.
#include <QJsonObject>
#include <QSize>
#include <QStringList>
#include <functional>
#include <vector>

#include "harness/ContentFixture.h"

namespace pixaro::test {

using Plant = std::function<void(const ContentFolder&)>;

struct PlantedFolder {
    const char* name;
    Plant plant;
    QStringList arguments;  // for the check, besides --json and the folder
    int status;             // the check's exit status
    QStringList findings;   // as Findings() gives them
    QString saying;         // a part of every finding's message
    bool viewerMessage;     // the message quotes the viewer's own dialog
    // Why the check on Windows lists other files, where it does; its findings never differ.
    const char* otherFilesOnWindows = nullptr;
};

const std::vector<PlantedFolder>& PlantedFolders();

// "severity kind number path" for each finding of a report in JSON, the path below the folder
// with `separator` written as "/", sorted.
QStringList Findings(const QJsonObject& report, QChar separator = u'/');

// Content that loads and shows: a small picture of the type its extension names, a text.
void Good(const ContentFolder& content, const QString& relative);
void Text(const ContentFolder& content, const QString& relative);
QByteArray Jpeg(QSize size);

}  // namespace pixaro::test
