// Draws the on-screen keyboard's skins for the demo content: for each system and size a
// strip of four keyboards (letters, shift, shift lock, symbols) as wide as the device's
// stage, one keyboard high each once scaled to the stage's width. The keys sit on the
// key areas of src/assets/templates/keyboard.json, stretched as the keyboard stretches
// them. Built and run by scripts/make-keyboard-images.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Reads the key rectangles from the keyboard template once, then paints them in two styles at two
// widths each, giving four PNG strips. main loads the fonts and the cells, strip works out the
// scales and places four pictures under each other, and keyboardPicture draws one of them key by
// key, leaving shift, delete and close to the sign functions. Cells stay in template units until
// they are painted. Sizes that must not be distorted, such as corners, margins, signs and text,
// use the uniform scale s, while key positions and widths use the horizontal stretch sx.
struct Style {
    QString family;
    // accent is used for one thing only: the shift key's face in the lock picture.
    QColor plate, key, special, shadow, ink, accent;
    double corner;       // base units
    bool lowerLetters;   // letters drawn in lower case when the shift is off
    QString symbols, letters, space;
};

// row and key count from 1, as in the template's names; the label tables below are indexed with
// both less one.
struct Cell {
    int row, key;
    QRectF rect; // template units
};

// nullptr marks a key without a character here: it gets a sign or a word from keyboardPicture, or
// stays blank. Column 2 of the last row, for example, is key 3, the space key.
const char* kLetters[4][10] = {{"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
                               {"a", "s", "d", "f", "g", "h", "j", "k", "l", nullptr},
                               {nullptr, "z", "x", "c", "v", "b", "n", "m", nullptr, nullptr},
                               {nullptr, ",", nullptr, ".", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
// Row 3 starts with a character here, where kLetters has nullptr: the symbols picture has no shift
// key, so key 1 shows "=".
const char* kSymbols[4][10] = {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
                               {"@", "#", "&", "_", "-", "+", "(", ")", "/", nullptr},
                               {"=", "*", "\"", "'", ":", ";", "?", "!", nullptr, nullptr},
                               {nullptr, ",", nullptr, ".", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};

// Flattens the template's buttonGrid into one list. A key's y is its row's y plus its own, while x
// is taken from the key alone, so the rows are expected to start at the grid's left edge.
QList<Cell> cells(const QString& templatePath)
{
    QFile f(templatePath);
    f.open(QIODevice::ReadOnly);
    const QJsonObject t = QJsonDocument::fromJson(f.readAll()).object();
    QList<Cell> out;
    for (const QJsonValue child : t.value("children").toArray()) {
        if (child.toObject().value("name").toString() != "buttonGrid")
            continue;
        for (const QJsonValue row : child.toObject().value("children").toArray()) {
            const QJsonObject r = row.toObject();
            // Drops three characters and reads the rest as a number, so "row2" gives 2; the keys
            // below drop one. A name without a number gives 0, which the range check in
            // keyboardPicture keeps out of the label tables.
            const int n = r.value("name").toString().mid(3).toInt();
            for (const QJsonValue key : r.value("children").toArray()) {
                const QJsonObject k = key.toObject();
                out.append({n, k.value("name").toString().mid(1).toInt(),
                            QRectF(k.value("x").toDouble(), r.value("y").toDouble() + k.value("y").toDouble(),
                                   k.value("width").toDouble(), k.value("height").toDouble())});
            }
        }
    }
    return out;
}

// The shift arrow: outlined, filled, or filled over a bar (the lock).
void shiftSign(QPainter& p, QPointF c, double s, int state, const QColor& ink)
{
    QPainterPath arrow;
    arrow.moveTo(c + QPointF(0, -7 * s));
    arrow.lineTo(c + QPointF(7 * s, 0));
    arrow.lineTo(c + QPointF(3 * s, 0));
    arrow.lineTo(c + QPointF(3 * s, 5 * s));
    arrow.lineTo(c + QPointF(-3 * s, 5 * s));
    arrow.lineTo(c + QPointF(-3 * s, 0));
    arrow.lineTo(c + QPointF(-7 * s, 0));
    arrow.closeSubpath();
    p.setPen(QPen(ink, 1.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // States 1 and 2 both fill the arrow; only the bar below tells the lock from a plain shift.
    p.setBrush(state > 0 ? QBrush(ink) : Qt::NoBrush);
    p.drawPath(arrow);
    if (state == 2) {
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(c + QPointF(-3 * s, 7 * s), QSizeF(6 * s, 1.6 * s)));
    }
}

void deleteSign(QPainter& p, QPointF c, double s, const QColor& ink)
{
    QPainterPath shape;
    shape.moveTo(c + QPointF(-9 * s, 0));
    shape.lineTo(c + QPointF(-4 * s, -6 * s));
    shape.lineTo(c + QPointF(9 * s, -6 * s));
    shape.lineTo(c + QPointF(9 * s, 6 * s));
    shape.lineTo(c + QPointF(-4 * s, 6 * s));
    shape.closeSubpath();
    p.setPen(QPen(ink, 1.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.drawLine(c + QPointF(-0.5 * s, -2.5 * s), c + QPointF(4.5 * s, 2.5 * s));
    p.drawLine(c + QPointF(4.5 * s, -2.5 * s), c + QPointF(-0.5 * s, 2.5 * s));
}

// The close key: a small keyboard over a chevron pointing down.
void closeSign(QPainter& p, QPointF c, double s, const QColor& ink)
{
    p.setPen(QPen(ink, 1.3 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c + QPointF(-8 * s, -8 * s), QSizeF(16 * s, 10 * s)), 1.5 * s, 1.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Two rows of four small keys, 3.4 apart: they start at -5.6 and the last ends at 4.6 + 1.6 =
    // 6.2, inside the body's edge at 8.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k)
            p.drawRect(QRectF(c + QPointF((-5.6 + 3.4 * k) * s, (-6 + 3 * r) * s), QSizeF(1.6 * s, 1.4 * s)));
    p.drawRect(QRectF(c + QPointF(-3.5 * s, -0.4 * s), QSizeF(7 * s, 1.2 * s)));
    p.setPen(QPen(ink, 1.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(c + QPointF(-3 * s, 5 * s), c + QPointF(0, 8 * s));
    p.drawLine(c + QPointF(0, 8 * s), c + QPointF(3 * s, 5 * s));
}

// One keyboard: picture 0 letters, 1 shift, 2 lock, 3 symbols.
void keyboardPicture(QPainter& p, const Style& st, const QList<Cell>& keys, double sx, double sy, double s,
                     int picture)
{
    const QRectF all(0, 0, 400 * sx, 260 * sy);
    p.fillRect(all, st.plate);
    const bool symbols = picture == 3;
    const bool upper = picture == 1 || picture == 2;
    for (const Cell& c : keys) {
        const QRectF cell(c.rect.x() * sx, c.rect.y() * sy, c.rect.width() * sx, c.rect.height() * sy);
        // The gaps use s, not sx, so they stay the same number of base units on a stretched tablet
        // keyboard.
        const QRectF face = cell.adjusted(3 * s, 5 * s, -3 * s, -5 * s);
        const char* label = nullptr;
        // Must come before the lookup: row and key are read from the template and could lie
        // outside the 4 by 10 tables.
        if (c.row >= 1 && c.row <= 4 && c.key >= 1 && c.key <= 10)
            label = (symbols ? kSymbols : kLetters)[c.row - 1][c.key - 1];
        const bool shiftKey = c.row == 3 && c.key == 1 && !symbols;
        // In row 4 the keys 2, 3 and 4 (comma, space, full stop) look like ordinary keys; the
        // others there get the special colour.
        const bool special = (c.row == 3 && (c.key == 9 || shiftKey)) || (c.row == 4 && c.key != 3 && c.key != 2 && c.key != 4);
        QColor fill = special ? st.special : st.key;
        if (shiftKey && picture == 2)
            fill = st.accent;
        // The shadow goes first, shifted down by 1.2 units, so that the face covers all but its
        // lower rim.
        p.setPen(Qt::NoPen);
        p.setBrush(st.shadow);
        p.drawRoundedRect(face.translated(0, 1.2 * s), st.corner * s, st.corner * s);
        p.setBrush(fill);
        p.drawRoundedRect(face, st.corner * s, st.corner * s);

        const QColor ink = shiftKey && picture == 2 ? QColor(Qt::white) : st.ink;
        const QPointF centre = face.center();
        // The keys with signs leave the loop here, before any text is chosen. Shift is tested
        // through shiftKey, so in the symbols picture the same key goes on and gets its label.
        if (shiftKey) {
            shiftSign(p, centre, s * 1.15, picture, ink);
            continue;
        }
        if (c.row == 3 && c.key == 9) {
            deleteSign(p, centre, s, ink);
            continue;
        }
        if (c.row == 4 && c.key == 5) {
            closeSign(p, centre, s, ink);
            continue;
        }
        QString text;
        double size = 22;
        if (c.row == 4 && c.key == 1) {
            text = symbols ? st.letters : st.symbols;
            size = 15;
        } else if (c.row == 4 && c.key == 3) {
            text = st.space;
            size = 15;
        } else if (label) {
            text = QString::fromUtf8(label);
            // Case applies to letters only; digits and punctuation are left alone and drawn a
            // little smaller, at 20 instead of 22.
            const bool letter = text.at(0).isLetter();
            if (letter && (upper || !st.lowerLetters))
                text = text.toUpper();
            if (!letter)
                size = 20;
        }
        // The face is already painted, so a key without text stays as a blank key.
        if (text.isEmpty())
            continue;
        QFont font(st.family);
        font.setPixelSize(int(size * s));
        p.setFont(font);
        p.setPen(ink);
        p.drawText(face, Qt::AlignCenter, text);
    }
}

void strip(const QString& out, const Style& st, const QList<Cell>& keys, int width, double baseW)
{
    // For a 1600 pixel tablet strip with 700 base units, s is about 2.29 and sx is 4: keys get
    // wider but not taller. With 400 base units both scales are equal.
    const double s = width / baseW;          // pixels per base unit
    const double sx = width / 400.0;         // the template stretched to the width
    const double sy = s;
    // Whole pixels, so that the four pictures start at exact multiples of h: 1080 / 400 * 260
    // gives 702, and 1600 / 700 * 260 = 594.29 gives 594.
    const int h = int(std::lround(260 * s));
    QImage img(width, 4 * h, QImage::Format_ARGB32_Premultiplied);
    img.fill(st.plate);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int k = 0; k < 4; ++k) {
        p.save();
        p.translate(0, k * h);
        // When h was rounded down, the plate is a fraction of a pixel taller than its slot; the
        // clip keeps it out of the next picture.
        p.setClipRect(QRectF(0, 0, width, h));
        keyboardPicture(p, st, keys, sx, sy, s, k);
        p.restore();
    }
    // Painting has to be finished before the image is saved.
    p.end();
    if (!img.save(out))
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
    else
        std::printf("%s %dx%d\n", qPrintable(out), img.width(), img.height());
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object is built, which picks the platform plugin then;
    // this lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTDIR\n", argv[0]);
        return 2;
    }
    const int roboto = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf");
    const int openSans = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
    // addApplicationFont returns -1 on failure. Stopping here avoids strips drawn with a
    // substitute font.
    if (roboto < 0 || openSans < 0) {
        std::fprintf(stderr, "the Roboto and Open Sans fonts are missing (scripts/setup installs them)\n");
        return 1;
    }
    const QList<Cell> keys = cells(QString::fromLocal8Bit(argv[1]));
    const QString dir = QString::fromLocal8Bit(argv[2]);
    // The family name comes from the loaded file, so QFont asks for exactly the name the font was
    // registered under.
    const Style android{QFontDatabase::applicationFontFamilies(roboto).value(0),
                        QColor("#E8EAED"), QColor("#FFFFFF"), QColor("#D3D7DE"), QColor("#BFC3CA"),
                        QColor("#202124"), QColor("#093167"), 6, true, "?123", "ABC", ""};
    const Style ios{QFontDatabase::applicationFontFamilies(openSans).value(0),
                    QColor("#D2D5DB"), QColor("#FFFFFF"), QColor("#ABB0BA"), QColor("#8E9198"),
                    QColor("#000000"), QColor("#093167"), 5, true, "123", "ABC", "spazio"};
    // The devices' stage widths: phones 400 base units wide, tablets 700.
    strip(dir + "/android_keyboard_p.png", android, keys, 1080, 400);
    strip(dir + "/android_keyboard_t.png", android, keys, 1600, 700);
    strip(dir + "/ios_keyboard_p.png", ios, keys, 1170, 400);
    strip(dir + "/ios_keyboard_t.png", ios, keys, 1620, 700);
    return 0;
}
