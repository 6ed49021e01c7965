#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <string>

namespace pixaro::web {

// One file being written, piece by piece, so that a large one never needs a buffer of its
// size.
class OutputFile {
  public:
    explicit OutputFile(const QString& path);
    void Append(QByteArrayView piece);
    // Everything written reached the file; throws otherwise.
    void Finish();

  private:
    QFile file_;
};

// A file of the content folder, mapped into memory while it is exported: read once, without a
// copy, for every form it is written in.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path);
    QByteArrayView Bytes() const { return {data_, size_}; }

  private:
    QFile file_;
    const uchar* data_ = nullptr;
    qint64 size_ = 0;
};

// Writes the files of the folder being exported. Every failure throws std::runtime_error
// naming the file: the export then stops, and the folder is never handed on half-written.
class FolderWriter {
  public:
    explicit FolderWriter(QString folder) : folder_(std::move(folder)) {}
    // `relative` inside the folder; its parent folder must exist.
    void Write(const QString& relative, QByteArrayView bytes) const;
    OutputFile Create(const QString& relative) const {
        return OutputFile(folder_ + '/' + relative);
    }
    void MakeFolder(const QString& relative) const;
    const QString& Folder() const { return folder_; }

  private:
    QString folder_;
};

}  // namespace pixaro::web
