// Loading a 24-megapixel bitmap (6000 × 4000, 24 bits) and drawing it into the 338 × 456
// preview, against a plain read of the same file (what `cat file > /dev/null` does),
// measured in the same run. Prints the ratio; the file is in the page cache for both.
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "base/Error.h"
#include "picture/Graphic.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Rounds = 7;

void Put32(std::vector<char>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

// A picture with varied pixels, so that nothing is faster for being uniform.
void WriteBitmap(const QString& path) {
    const std::size_t stride = (Width * 3 + 3) / 4 * 4;
    std::vector<char> file(54 + stride * Height);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, Width);
    Put32(file, 22, Height);
    Put32(file, 26, 1 | 24 << 16);
    Put32(file, 34, static_cast<std::uint32_t>(stride * Height));
    for (int y = 0; y < Height; ++y) {
        char* row = file.data() + 54 + stride * y;
        for (int x = 0; x < Width * 3; ++x) row[x] = static_cast<char>(x * 7 + y * 13);
    }
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(file.data(), std::streamsize(file.size()));
}

// Like `cat`: the file read through a small buffer and thrown away.
void PlainRead(const QString& path) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY);
    static std::vector<char> buffer(128 * 1024);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stages {
    double read = 1e300;
    double decode = 1e300;
    double draw = 1e300;
    double total = 1e300;
};

// What showing the picture costs: the whole file read into memory, decoded and drawn into
// the preview. Each stage keeps its best time over the rounds.
void LoadAndDraw(const QString& path, Stages& best) {
    const auto start = Clock::now();
    std::ifstream in(path.toStdString(), std::ios::binary | std::ios::ate);
    pixaro::Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto read = Clock::now();
    const auto graphic = pixaro::DecodeBmp(std::move(bytes));
    const auto decoded = Clock::now();
    QImage surface(338, 456, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    graphic->Draw(painter, QRect(0, 115, 338, 225));
    painter.end();
    const auto drawn = Clock::now();
    best.read =
        std::min(best.read, std::chrono::duration<double, std::milli>(read - start).count());
    best.decode =
        std::min(best.decode, std::chrono::duration<double, std::milli>(decoded - read).count());
    best.draw =
        std::min(best.draw, std::chrono::duration<double, std::milli>(drawn - decoded).count());
    best.total = std::min(best.total, MillisecondsSince(start));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bmp");
    WriteBitmap(path);
    PlainRead(path);  // into the page cache
    try {
        double plain = 1e300;
        Stages best;
        for (int round = 0; round < Rounds; ++round) {
            const auto start = Clock::now();
            PlainRead(path);
            plain = std::min(plain, MillisecondsSince(start));
            LoadAndDraw(path, best);
        }
        std::printf("%d x %d, 24 bits, best of %d rounds\n", Width, Height, Rounds);
        std::printf("plain read (cat)      %8.1f ms\n", plain);
        std::printf("file into memory      %8.1f ms\n", best.read);
        std::printf("decode                %8.1f ms\n", best.decode);
        std::printf("draw into 338 x 456   %8.1f ms\n", best.draw);
        std::printf("load and draw         %8.1f ms\n", best.total);
        std::printf("ratio load and draw / plain read: %.2f\n", best.total / plain);
        std::printf(
            "ratio decode and draw / plain read: %.2f (the rest is first-touch faults of\n"
            "  the fresh file buffer)\n",
            (best.decode + best.draw) / plain);
    } catch (const pixaro::Error& error) {
        std::printf("failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
