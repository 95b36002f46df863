// Draws the pictures shipped with the program: the tiled backgrounds of the
// main window, the two splash pictures and the window icon.
//   kvcps-picgen <application folder>
// writes PIC/BK_1.jpg, PIC/BK_2.jpg, StartE.jpg, StartC.jpg and kvcps.png there.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>

namespace {

constexpr int kTile = 126;   // the part of a background that repeats
// A background is two pixels wider and taller than the tile: 128 by 128.
constexpr int kBackground = kTile + 2;

// The product's hand-held radio, upright, filling `box` (about 1 : 2.6).
void DrawRadio(QPainter& p, const QRectF& box, const QColor& body, const QColor& detail)
{
    // Every coordinate is a fraction of the box, so the same drawing serves the 86 by 218 splash
    // radio and the 23 by 54 icon.
    const double w = box.width();
    const double h = box.height();
    const double x0 = box.left();
    const double y0 = box.top();
    p.save();
    p.setPen(Qt::NoPen);

    // Antenna and the two knobs on the top.
    p.setBrush(body);
    p.drawRoundedRect(QRectF(x0 + w * 0.16, y0, w * 0.14, h * 0.34), w * 0.07, w * 0.07);
    p.drawRoundedRect(QRectF(x0 + w * 0.56, y0 + h * 0.20, w * 0.16, h * 0.10), w * 0.04, w * 0.04);
    p.drawRoundedRect(QRectF(x0 + w * 0.78, y0 + h * 0.23, w * 0.12, h * 0.07), w * 0.03, w * 0.03);

    // Body.
    const QRectF bodyRect(x0 + w * 0.05, y0 + h * 0.28, w * 0.90, h * 0.72);
    // The body shares the antenna's brush and overlaps the lower part of the antenna and both
    // knobs, so the outline reads as one shape.
    p.drawRoundedRect(bodyRect, w * 0.14, w * 0.14);
    // PTT key on the left edge.
    p.drawRoundedRect(QRectF(x0, y0 + h * 0.42, w * 0.08, h * 0.16), w * 0.03, w * 0.03);

    // Display, speaker grille and keypad.
    p.setBrush(detail);
    p.drawRoundedRect(QRectF(x0 + w * 0.20, y0 + h * 0.34, w * 0.60, h * 0.13), w * 0.05, w * 0.05);
    for (int i = 0; i < 4; ++i) {
        p.drawRoundedRect(QRectF(x0 + w * 0.22, y0 + h * (0.52 + i * 0.035), w * 0.56, h * 0.014), h * 0.007,
                          h * 0.007);
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The three key columns start 0.21 of the width apart and are 0.17 wide, which leaves
            // gaps of 0.04; the last column ends at 0.79.
            p.drawRoundedRect(QRectF(x0 + w * (0.20 + c * 0.21), y0 + h * (0.70 + r * 0.075), w * 0.17, h * 0.05),
                              w * 0.03, w * 0.03);
        }
    }
    p.restore();
}

QFont Font(const QString& family, double pixelSize, int weight)
{
    QFont f(family);
    f.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A seamless background: the main window repeats columns 1..126 and rows
// 1..126, so the tile is drawn with wrap-around and the spare first row and
// column hold what the wrap would show there.
QImage Background(const QColor& base, const QColor& line, const QColor& mark)
{
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    tile.fill(base);
    {
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        // Soft light and shade with a period of one tile.
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                // a and b each cover one full period across the tile, so column 126 would repeat
                // column 0 and the shading has no seam.
                const double a = 2 * std::numbers::pi * x / kTile;
                const double b = 2 * std::numbers::pi * y / kTile;
                const double shade = 1.6 * std::sin(a + b) + 1.2 * std::cos(b - a);
                // The shade stays within ±2.8 and rounds to −3..3, so each pixel is between 3 %
                // darker and 3 % lighter than the base.
                const QColor c = base.lighter(100 + static_cast<int>(std::lround(shade)));
                tile.setPixelColor(x, y, c);
            }
        }
        // Fine diagonal hatching; lines at multiples of 21 px wrap onto themselves.
        p.setPen(QPen(line, 1.0));
        // Each line has a slope of one. Because 126 is six times 21, a line that leaves the right
        // edge re-enters on the left as another drawn line: k = 21 leaves at y 105, which is where
        // k = −105 starts.
        for (int k = -kTile; k <= 2 * kTile; k += 21) {
            p.drawLine(QPointF(k, 0), QPointF(k + kTile, kTile));
        }
        // The product mark, well inside the tile so it never crosses an edge.
        p.setPen(mark);
        p.setFont(Font("DejaVu Sans", 22, QFont::Bold));
        // The text box spans rows 40 to 70, and the underline lies on row 74 from column 38 to 88,
        // all inside the 126-pixel tile.
        p.drawText(QRectF(0, 40, kTile, 30), Qt::AlignCenter, "KV-720");
        p.setPen(QPen(mark, 1.5));
        p.drawLine(QPointF(38, 74), QPointF(88, 74));
    }
    QImage image(kBackground, kBackground, QImage::Format_RGB32);
    for (int y = 0; y < kBackground; ++y) {
        for (int x = 0; x < kBackground; ++x) {
            // Column x takes tile column (x + 125) mod 126: x = 0 gets 125, x = 1 gets 0 and x =
            // 127 gets 0 again. Columns 1 to 126 therefore hold the tile unshifted, and rows
            // follow the same rule.
            image.setPixel(x, y, tile.pixel((x + kTile - 1) % kTile, (y + kTile - 1) % kTile));
        }
    }
    return image;
}

QImage Splash(const QString& subtitle, const QString& subtitleFamily)
{
    // The splash is 480 by 300 pixels, and its gradient runs along the diagonal from the darker
    // top left to the lighter bottom right.
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 480, 300);
    sky.setColorAt(0.0, QColor(0x1b, 0x2f, 0x4b));
    sky.setColorAt(1.0, QColor(0x2c, 0x55, 0x7a));
    p.fillRect(image.rect(), sky);

    // Radio waves behind the radio.
    const QPointF source(102, 66);
    for (int i = 1; i <= 4; ++i) {
        // The rings are 26 pixels apart and fade outward, with alpha 38, 30, 22 and 14 for the
        // four arcs.
        p.setPen(QPen(QColor(255, 255, 255, 46 - i * 8), 2.0));
        p.setBrush(Qt::NoBrush);
        const double r = 26.0 * i;
        // Qt measures arc angles in sixteenths of a degree, so each arc starts at 20 degrees and
        // spans 100.
        p.drawArc(QRectF(source.x() - r, source.y() - r, 2 * r, 2 * r), 20 * 16, 100 * 16);
    }

    QRadialGradient glow(QPointF(130, 170), 120);
    glow.setColorAt(0.0, QColor(255, 255, 255, 38));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    // The rectangle reaches exactly 120 pixels left and right of the glow's centre, where the
    // gradient has faded to transparent, so its side edges do not show.
    p.fillRect(QRectF(10, 40, 240, 260), glow);

    DrawRadio(p, QRectF(82, 60, 86, 218), QColor(0xe3, 0xec, 0xf4), QColor(0x2c, 0x48, 0x66));

    // Text block on the right.
    const QColor accent(0x8e, 0xc5, 0xd6);
    p.setPen(Qt::white);
    p.setFont(Font("DejaVu Sans", 30, QFont::Bold));
    p.drawText(QRectF(220, 78, 250, 40), Qt::AlignLeft | Qt::AlignVCenter, "KV-720");
    p.setFont(Font("DejaVu Sans", 20, QFont::Normal));
    p.setPen(QColor(0xd6, 0xe4, 0xef));
    p.drawText(QRectF(220, 116, 250, 30), Qt::AlignLeft | Qt::AlignVCenter, "KV-720M");

    p.setPen(QPen(accent, 2.0));
    p.drawLine(QPointF(222, 158), QPointF(440, 158));

    p.setPen(Qt::white);
    // The subtitle has its own font family so that the Chinese splash can use a font with CJK
    // glyphs.
    p.setFont(Font(subtitleFamily, 20, QFont::Normal));
    p.drawText(QRectF(220, 166, 250, 34), Qt::AlignLeft | Qt::AlignVCenter, subtitle);

    p.setPen(accent);
    p.setFont(Font("DejaVu Sans", 15, QFont::Normal));
    p.drawText(QRectF(220, 204, 250, 24), Qt::AlignLeft | Qt::AlignVCenter, "V2.00");

    // A translucent black strip darkens the bottom 12 rows.
    p.fillRect(QRectF(0, 288, 480, 12), QColor(0, 0, 0, 50));
    return image;
}

QImage Icon()
{
    // Premultiplied ARGB filled with transparency keeps the corners outside the rounded square
    // see-through, and PNG keeps that alpha channel.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 64, 64);
    fill.setColorAt(0.0, QColor(0x2c, 0x55, 0x7a));
    fill.setColorAt(1.0, QColor(0x1b, 0x2f, 0x4b));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    DrawRadio(p, QRectF(20, 6, 23, 54), QColor(0xe3, 0xec, 0xf4), QColor(0x2c, 0x48, 0x66));
    return image;
}

bool Save(const QImage& image, const QString& path, const char* format)
{
    // PNG gets Qt's default setting (−1) and JPEG a quality of 95. Failures are reported here, so
    // main only collects the result.
    if (image.save(path, format, std::string_view(format) == "PNG" ? -1 : 95)) return true;
    std::fprintf(stderr, "kvcps-picgen: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the program run without a display, and a platform already chosen
    // by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A QGuiApplication must exist before fonts and text are drawn, so it is created ahead of the
    // argument check.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvcps-picgen <application folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates the application folder itself when it does not exist yet.
    if (!folder.mkpath("PIC")) {
        std::fprintf(stderr, "kvcps-picgen: cannot create %s/PIC\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // The results are combined with &=, so every picture is attempted even after one fails, and
    // any failure gives exit code 1.
    ok &= Save(Background(QColor(0xee, 0xf2, 0xf7), QColor(0xe4, 0xea, 0xf1), QColor(0xdf, 0xe6, 0xee)),
               folder.filePath("PIC/BK_1.jpg"), "JPG");
    ok &= Save(Background(QColor(0xf4, 0xf1, 0xea), QColor(0xeb, 0xe7, 0xdd), QColor(0xe7, 0xe2, 0xd6)),
               folder.filePath("PIC/BK_2.jpg"), "JPG");
    ok &= Save(Splash("Programming Software", "DejaVu Sans"), folder.filePath("StartE.jpg"), "JPG");
    ok &= Save(Splash(QString::fromUtf8("编程软件"), "WenQuanYi Micro Hei"), folder.filePath("StartC.jpg"), "JPG");
    ok &= Save(Icon(), folder.filePath("kvcps.png"), "PNG");
    return ok ? 0 : 1;
}
