/*
 * Creates, fills and maps files, turning each failed step into an exception built by Fail from the
 * file's name and Qt's error text. An OutputFile takes any number of Append calls and then one
 * Finish, the order FolderWriter::Write follows for a single piece.
 */
#include "web/export/FolderWriter.h"

#include <QDir>
#include <stdexcept>

namespace pixaro::web {

namespace {

[[noreturn]] void Fail(const QString& what, const QFile& file) {
    throw std::runtime_error(
        (what + ' ' + file.fileName() + ": " + file.errorString()).toStdString());
}

}  // namespace

OutputFile::OutputFile(const QString& path) : file_(path) {
    // NewOnly makes opening fail when the file exists, so two pictures stored under one name stop
    // the export instead of overwriting.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) Fail("cannot create", file_);
}

void OutputFile::Append(QByteArrayView piece) {
    if (file_.write(piece.data(), piece.size()) != piece.size()) Fail("cannot write", file_);
}

void OutputFile::Finish() {
    // QFile buffers writes, so a full disk may show only here or on closing.
    if (!file_.flush()) Fail("cannot write", file_);
    file_.close();
    if (file_.error() != QFile::NoError) Fail("cannot write", file_);
}

MappedFile::MappedFile(const std::string& path) : file_(QString::fromStdString(path)) {
    if (!file_.open(QIODevice::ReadOnly)) Fail("cannot read", file_);
    size_ = file_.size();
    // An empty file cannot be mapped; Bytes() is then an empty view.
    if (size_ == 0) return;
    data_ = file_.map(0, size_);
    if (!data_) Fail("cannot read", file_);
}

void FolderWriter::Write(const QString& relative, QByteArrayView bytes) const {
    OutputFile file = Create(relative);
    file.Append(bytes);
    file.Finish();
}

void FolderWriter::MakeFolder(const QString& relative) const {
    if (!QDir(folder_).mkpath(relative))
        throw std::runtime_error(("cannot create " + folder_ + '/' + relative).toStdString());
}

}  // namespace pixaro::web
