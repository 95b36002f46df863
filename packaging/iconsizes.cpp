// Writes the program icon at the hicolor theme's sizes for the package:
// kvcps-iconsizes ICON.png OUTDIR writes OUTDIR/<N>x<N>/apps/kvcps.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvcps-iconsizes ICON.png OUTDIR\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "kvcps-iconsizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // Only sizes up to the drawn one: an enlarged icon would be blurred.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        if (size > icon.width()) continue;
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!out.mkpath(folder) || !scaled.save(out.filePath(folder + QStringLiteral("/kvcps.png")), "PNG")) {
            std::fprintf(stderr, "kvcps-iconsizes: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
