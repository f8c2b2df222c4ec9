// Draws the pictures of the windowed edition's resource file (our own art: shapes only, no text, so the
// output does not depend on the fonts of the build machine).
//
//   gui_images <output folder>
//
// writes every picture as <output folder>/<name>.png; the resource file lists them under its two prefixes.
// Exits 1 when a file cannot be written.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

const QColor brandGreen(27, 147, 87);
const QColor darkGreen(1, 120, 79);
const QColor paleGreen(0xf5, 0xfc, 0xe5);
const QColor borderGreen(0xad, 0xc6, 0xb0);

using Drawing = std::function<void(QPainter&, const QRectF&)>;

// The update mark: a circular arrow of about 300 degrees, turned by `angle` degrees, in `area`.
void drawUpdateMark(QPainter& painter, const QRectF& area, qreal angle, const QColor& colour) {
    const qreal size = qMin(area.width(), area.height());
    const QPointF centre = area.center();
    const qreal radius = size * 0.32;
    const qreal pen = qMax<qreal>(1.5, size * 0.13);

    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(-radius, -radius, 2 * radius, 2 * radius);
    painter.drawArc(circle, 60 * 16, 290 * 16);

    // The arrow head at the arc's start (60 degrees), pointing along the turn.
    const qreal start = qDegreesToRadians(60.0);
    const QPointF tip(radius * qCos(start), -radius * qSin(start));
    const qreal head = size * 0.24;
    QPainterPath arrow;
    arrow.moveTo(tip + QPointF(-head * 0.55, -head * 0.35));
    arrow.lineTo(tip + QPointF(head * 0.55, -head * 0.05));
    arrow.lineTo(tip + QPointF(-head * 0.05, head * 0.6));
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(arrow);
    painter.restore();
}

// The application icon: the white mark on a green rounded square.
void drawApplicationIcon(QPainter& painter, const QRectF& area, qreal angle) {
    const qreal corner = area.width() * 0.2;
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, brandGreen.lighter(125));
    fill.setColorAt(1, darkGreen);
    painter.setPen(QPen(darkGreen.darker(130), qMax<qreal>(1.0, area.width() / 24)));
    painter.setBrush(fill);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    drawUpdateMark(painter, area, angle, Qt::white);
}

// A strip of `frames` square icons side by side, frame i turned by 360 i / frames degrees.
Drawing animationStrip(int frames) {
    return [frames](QPainter& painter, const QRectF& area) {
        const qreal side = area.height();
        for (int i = 0; i < frames; ++i)
            drawApplicationIcon(painter, QRectF(i * side, 0, side, side), 360.0 * i / frames);
    };
}

// The settings pages' icons: a small glyph in dark green.
void drawGeneralGlyph(QPainter& painter, const QRectF& area) { // a cog: ring with eight teeth
    painter.setPen(Qt::NoPen);
    painter.setBrush(darkGreen);
    painter.translate(area.center());
    for (int i = 0; i < 8; ++i) {
        painter.drawRect(QRectF(-1.5, -7.5, 3, 4));
        painter.rotate(45);
    }
    painter.drawEllipse(QPointF(0, 0), 5, 5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0, 0), 2, 2);
}

void drawConnectionGlyph(QPainter& painter, const QRectF&) { // two linked nodes
    painter.setPen(QPen(darkGreen, 2));
    painter.drawLine(QPointF(4, 12), QPointF(12, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(darkGreen);
    painter.drawEllipse(QPointF(4, 12), 3, 3);
    painter.drawEllipse(QPointF(12, 4), 3, 3);
}

void drawDownloadGlyph(QPainter& painter, const QRectF&) { // an arrow down onto a tray
    painter.setPen(Qt::NoPen);
    painter.setBrush(darkGreen);
    painter.drawRect(QRectF(6.5, 1, 3, 7));
    painter.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(13, 7), QPointF(8, 12)}));
    painter.drawRect(QRectF(2, 13, 12, 2));
}

void drawReportGlyph(QPainter& painter, const QRectF&) { // a page with lines
    painter.setPen(QPen(darkGreen, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(3.5, 1.5, 9, 13));
    for (int y = 4; y <= 12; y += 3)
        painter.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
}

// The product pages' icons: a rounded tile of its own hue with `count` dots.
Drawing groupTile(int count) {
    return [count](QPainter& painter, const QRectF& area) {
        const QColor hue = QColor::fromHsv((count * 51) % 360, 150, 170);
        painter.setPen(QPen(hue.darker(140), 1));
        painter.setBrush(hue);
        painter.drawRoundedRect(area.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (int i = 0; i < count; ++i) {
            const int column = i % 3;
            const int row = i / 3;
            painter.drawEllipse(QPointF(4.5 + 3.5 * column, 4.5 + 3.5 * row), 1.2, 1.2);
        }
    };
}

void drawCheckBox(QPainter& painter, const QRectF& area, bool ticked) {
    painter.setPen(QPen(darkGreen, 1));
    painter.setBrush(ticked ? paleGreen : Qt::white);
    painter.drawRect(area.adjusted(1.5, 1.5, -2.5, -2.5));
    if (ticked) {
        painter.setPen(QPen(brandGreen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
    }
}

// Header and footer bands: pale green, a soft sweep of light towards the right edge (the windows place
// these images at their top right), and a border line at the bottom.
Drawing band(bool header) {
    return [header](QPainter& painter, const QRectF& area) {
        painter.fillRect(area, paleGreen);
        QLinearGradient sweep(area.topLeft(), area.topRight());
        sweep.setColorAt(0, QColor(255, 255, 255, 0));
        sweep.setColorAt(0.6, QColor(255, 255, 255, 0));
        sweep.setColorAt(1, QColor(210, 240, 200));
        painter.fillRect(area, sweep);
        painter.setPen(QPen(borderGreen, 1));
        painter.setBrush(Qt::NoBrush);
        const qreal w = area.width();
        const qreal h = area.height();
        QPainterPath wave;
        wave.moveTo(w * 0.55, h);
        wave.cubicTo(w * 0.7, h * (header ? 0.2 : 0.4), w * 0.85, h * 0.9, w, h * 0.1);
        painter.drawPath(wave);
        painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    };
}

// The footers (the main window's, and the long one of the dialogs, which also serves as the settings
// dialog's header): a dark green band, so that their white captions and link buttons read on it, with a
// lighter wave towards the right edge.
void drawFooterBand(QPainter& painter, const QRectF& area) {
    QLinearGradient fill(area.topLeft(), area.topRight());
    fill.setColorAt(0, darkGreen);
    fill.setColorAt(1, brandGreen);
    painter.fillRect(area, fill);
    const qreal w = area.width();
    const qreal h = area.height();
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    painter.setBrush(Qt::NoBrush);
    QPainterPath wave;
    wave.moveTo(w * 0.55, h);
    wave.cubicTo(w * 0.7, h * 0.4, w * 0.85, h * 0.9, w, h * 0.1);
    painter.drawPath(wave);
}

// The product logo: the mark beside three bars that stand for mirrored folders.
void drawProductLogo(QPainter& painter, const QRectF& area) {
    drawApplicationIcon(painter, QRectF(2, 5, 41, 41), 0);
    painter.setPen(Qt::NoPen);
    const qreal widths[] = {52, 40, 46};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i == 1 ? brandGreen : darkGreen);
        painter.drawRoundedRect(QRectF(48, 10 + i * 12, widths[i], 7), 3, 3);
    }
    Q_UNUSED(area);
}

// The maker's logo: a monogram of two crossed strokes in a ring.
void drawMakerLogo(QPainter& painter, const QRectF& area) {
    const QPointF centre(area.height() / 2 + 4, area.height() / 2);
    const qreal radius = area.height() / 2 - 4;
    painter.setPen(QPen(darkGreen, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(darkGreen);
    painter.drawRect(
        QRectF(centre.x() - radius * 0.6, centre.y() - radius * 0.55, radius * 1.2, radius * 0.28));
    painter.drawRect(
        QRectF(centre.x() - radius * 0.14, centre.y() - radius * 0.55, radius * 0.28, radius * 1.25));
    painter.setBrush(brandGreen);
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(2 * radius + 16, 14 + i * 9, 80 - i * 12, 5), 2, 2);
}

struct Picture {
    const char* name;
    int width;
    int height;
    Drawing draw;
};

bool write(const QString& root, const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.draw(painter, QRectF(0, 0, picture.width, picture.height));
    }
    const QString path = root + QLatin1Char('/') + QLatin1String(picture.name);
    if (!QDir().mkpath(root) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "gui_images: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_images <output folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const auto icon = [](qreal angle) {
        return [angle](QPainter& painter, const QRectF& area) { drawApplicationIcon(painter, area, angle); };
    };
    const auto checkBox = [](bool ticked) {
        return [ticked](QPainter& painter, const QRectF& area) { drawCheckBox(painter, area, ticked); };
    };
    const Picture pictures[] = {
        {"Option1.png", 16, 16, drawGeneralGlyph},
        {"Option2.png", 16, 16, drawConnectionGlyph},
        {"Option3.png", 16, 16, drawDownloadGlyph},
        {"Option4.png", 16, 16, drawReportGlyph},
        {"ico_update_16.png", 16, 16, icon(0)},
        {"ico_update_48.png", 48, 48, icon(0)},
        {"ani_update_16.png", 128, 16, animationStrip(8)},
        {"ani_update_32.png", 256, 32, animationStrip(8)},
        {"Group1.png", 16, 16, groupTile(1)},
        {"Group2.png", 16, 16, groupTile(2)},
        {"Group3.png", 16, 16, groupTile(3)},
        {"Group4.png", 16, 16, groupTile(4)},
        {"Group5.png", 16, 16, groupTile(5)},
        {"Group6.png", 16, 16, groupTile(6)},
        {"Group7.png", 16, 16, groupTile(7)},
        {"Icn_Select.png", 16, 16, checkBox(true)},
        {"Icn_DeSelect.png", 16, 16, checkBox(false)},
        {"header_backgound.png", 640, 78, band(true)},
        {"footer_backgound.png", 640, 34, drawFooterBand},
        {"footer_backgound_long.png", 800, 40, drawFooterBand},
        {"UPD_Logo.png", 101, 51, drawProductLogo},
        {"TL_Logo.png", 176, 62, drawMakerLogo},
    };
    for (const Picture& picture : pictures) {
        if (!write(root, picture))
            return 1;
    }
    return 0;
}
