/*
 * Pins the results of Helper's functions and the rules for AppConfig's settings, mostly through
 * tables of input and expected output. The groups cover merging presets, reading extra fields,
 * cleaning text, the cipher shared with the server, aliases for screens, and small display
 * objects. Cipher answers are checked against fixed settings from wireConfig(), while round trips
 * use the app's own. Much of the weight lies on loosely typed input, where 0, "0", null and a
 * missing key must lead to different results.
 */
#include "Startup/AppConfig.h"
#include "Startup/Helper.h"
#include "display/Filters.h"
#include "display/Fonts.h"
#include "display/Node.h"
#include "display/TextField.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid record.
Record R(const char* json)
{
    return *Record::parse(QByteArray(json));
}

// The text is wrapped in a list because a JSON document is an object or an array in QJsonDocument;
// this way a bare 0, null or "INH" can be read too. Text that doesn't parse gives an empty array,
// and at(0) then yields an undefined value.
QJsonValue J(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

// The cipher as the server shares it, with fixed settings so the wire form is pinned.
AppConfig wireConfig()
{
    AppConfig c;
    c.DOMAIN_ROOT = QStringLiteral("https://app.selvor.it/");
    c.CIPHER_KEY = QStringLiteral("VNWOKZ");
    c.CIPHER_ALPHABET = QStringLiteral("PKCEek-8JBcIyUDr9isQNnOz42G0FgL6HYpaum1Vlf5XwAdhMt_Sobv73WTxjZqR.~");
    return c;
}

TEST(HelperMergePresets, OverrideTable)
{
    struct Case {
        const char* override; // value of key "a" over the preset {a: "1"}
        const char* expected; // JSON of the result's "a"
    };
    // The preset's "1" wins over "INH", the empty text, 0, false, an empty list and a list holding
    // only an empty text. Everything else replaces it, including the text "0", a single space,
    // "inh" in small letters and null. So the number 0 inherits while the text "0" is a real
    // value.
    const Case cases[] = {
        {R"("INH")", R"("1")"}, {R"("")", R"("1")"},      {"0", R"("1")"},         {"false", R"("1")"},
        {"[]", R"("1")"},       {R"([""])", R"("1")"},    {R"("0")", R"("0")"},    {R"(" ")", R"(" ")"},
        {R"("inh")", R"("inh")"}, {"null", "null"},       {"2", "2"},              {"true", "true"},
        {R"({"x":1})", R"({"x":1})"}, {R"(["a","b"])", R"(["a","b"])"},
    };
    const Record preset = R(R"({"a":"1"})");
    for (const auto& c : cases) {
        Record over;
        over.set(QStringLiteral("a"), J(c.override));
        const Record merged = Helper::mergePresets(over, preset);
        EXPECT_TRUE(merged.contains(QStringLiteral("a"))) << c.override;
        EXPECT_EQ(merged.value(QStringLiteral("a")), J(c.expected)) << c.override;
    }
}

TEST(HelperMergePresets, KeysResultIdentityAndMissingPreset)
{
    const Record preset = R(R"({"a":"1","b":"2","nested":{"k":"v"}})");
    // One key for each path: a and b inherit, c replaces with the text "0", and d and e ask to
    // inherit what the preset doesn't have.
    const Record over = R(R"({"a":"INH","b":"","c":"0","d":"INH","e":0})");
    Record merged = Helper::mergePresets(over, preset);
    EXPECT_EQ(merged.str(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(merged.str(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(merged.str(QStringLiteral("c")), QStringLiteral("0"));
    // Keys the preset lacks that inherit are present and hold no value.
    EXPECT_TRUE(merged.contains(QStringLiteral("d")));
    EXPECT_TRUE(merged.value(QStringLiteral("d")).isNull());
    EXPECT_TRUE(merged.value(QStringLiteral("e")).isNull());
    // The override doesn't name this key at all, so the preset's object comes through whole.
    EXPECT_EQ(merged.value(QStringLiteral("nested")), preset.value(QStringLiteral("nested")));

    // The result is a record of its own: writing into it leaves both inputs alone.
    merged.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
    merged.set(QStringLiteral("a"), QStringLiteral("9"));
    EXPECT_FALSE(merged.sameAs(preset));
    EXPECT_EQ(preset.json(), R(R"({"a":"1","b":"2","nested":{"k":"v"}})").json());
    EXPECT_EQ(over.json(), R(R"({"a":"INH","b":"","c":"0","d":"INH","e":0})").json());

    // A preset the configuration doesn't hold: only the replacing override values.
    const Record alone = Helper::mergePresets(R(R"({"x":"5","y":"INH","z":"INH"})"), Record());
    EXPECT_EQ(alone.str(QStringLiteral("x")), QStringLiteral("5"));
    EXPECT_TRUE(alone.value(QStringLiteral("y")).isNull());
    EXPECT_EQ(Helper::mergePresets(Record(), Record()).size(), 0);
}

TEST(HelperExtraFields, PickByLooseId)
{
    // Ids match across types and the first match wins: the text "3" finds the number 3 before the
    // text "3". A number as value comes back as text, so 7 gives "7", and an entry without a value
    // gives empty text.
    const QJsonValue list = J(R"([{"id":3,"value":"first"},{"id":"3","value":"second"},
                                  {"id":"12","value":7},{"id":0,"value":"zero"},{"id":"5"},"junk"])");
    EXPECT_EQ(Helper::pickExtraField(list, QStringLiteral("3")), QStringLiteral("first"));
    EXPECT_EQ(Helper::pickExtraField(list, QStringLiteral("12")), QStringLiteral("7"));
    EXPECT_EQ(Helper::pickExtraField(list, QStringLiteral("5")), QString());
    EXPECT_EQ(Helper::pickExtraField(list, QStringLiteral("99")), QString());
    // A parameter the configuration lacks gives no id; it must not pick the id 0.
    EXPECT_EQ(Helper::pickExtraField(list, QString()), QString());
    EXPECT_EQ(Helper::pickExtraField(QJsonValue(), QStringLiteral("3")), QString());
    EXPECT_EQ(Helper::pickExtraField(J(R"({"id":3})"), QStringLiteral("3")), QString());
}

// The three readings of a store's fields (by id, by key or index, in order) agree only
// when each entry sits at the index of its id.
TEST(HelperExtraFields, ByIdByKeyAndInOrder)
{
    struct Reading {
        const char* key;
        const char* byId;
        const char* byKey;
    };
    // Joins the ids in the order extraFieldEntries returns them, so one comparison checks both the
    // order and which entries were kept.
    const auto order = [](const QJsonValue& fields) {
        QStringList ids;
        for (const QJsonValue& e : Helper::extraFieldEntries(fields))
            ids << Loose::text(e.toObject().value("id"));
        return ids.join(',');
    };

    // Ids at their indices: every reading finds the same entry.
    const QJsonValue atIndices = J(R"([{"id":"0","value":"1"},{"id":"1","value":"Via Rizzoli 12"},{"id":"2","value":"1,4,7"}])");
    for (const Reading& r : {Reading{"0", "1", "1"}, Reading{"1", "Via Rizzoli 12", "Via Rizzoli 12"},
                             Reading{"2", "1,4,7", "1,4,7"}, Reading{"3", "", ""}}) {
        EXPECT_EQ(Helper::pickExtraField(atIndices, r.key), r.byId) << r.key;
        EXPECT_EQ(Helper::extraFieldAt(atIndices, r.key), r.byKey) << r.key;
    }
    EXPECT_EQ(order(atIndices), "0,1,2");

    // Ids that don't sit at their indices: the id search finds the entry, the key reads
    // the index, the order is the list's.
    const QJsonValue shifted = J(R"([{"id":"31","value":"1"},{"id":"12","value":"Via Rizzoli 12"},{"id":"0","value":"x"},"junk"])");
    // "0" shows the split best: the id search finds the third entry, "x", while the key reads
    // index 0 and gives "1". "3" is the index of "junk", which has no value to give, and "-1" and
    // the empty key match nothing.
    for (const Reading& r : {Reading{"31", "1", ""}, Reading{"12", "Via Rizzoli 12", ""}, Reading{"0", "x", "1"},
                             Reading{"1", "", "Via Rizzoli 12"}, Reading{"3", "", ""}, Reading{"-1", "", ""},
                             Reading{"", "", ""}}) {
        EXPECT_EQ(Helper::pickExtraField(shifted, r.key), r.byId) << r.key;
        EXPECT_EQ(Helper::extraFieldAt(shifted, r.key), r.byKey) << r.key;
    }
    EXPECT_EQ(order(shifted), "31,12,0") << "entries that aren't records are left out";
    // Fields sent as a record keyed by id: the key is the member's name, the order its members 0 to size - 1.
    const QJsonValue record = J(R"({"0":{"id":"0","value":"1"},"5":{"id":"5","value":"BO"}})");
    EXPECT_EQ(Helper::extraFieldAt(record, "5"), "BO");
    // The record has two members, so the names "0" and "1" are tried. "1" doesn't exist, and "5"
    // lies beyond the range although extraFieldAt can read it by name.
    EXPECT_EQ(order(record), "0");
    EXPECT_EQ(Helper::extraFieldAt(J(R"("text")"), "0"), QString());
}

TEST(HelperText, RemoveDelimitersObjectLengthAndStatStrings)
{
    // Line breaks in the input disappear, so a and b join up. New ones follow a closing p, ul or
    // H2, but not a closing li or the hr. The H2 shows that capital tags count too.
    EXPECT_EQ(Helper::removeDelimiters(QStringLiteral("<p>a\r\nb</p><ul><li>x</li></ul><hr/><H2>T</H2><h3>s</h3>")),
              QStringLiteral("<p>ab</p>\n<ul><li>x</li></ul>\n<hr/><H2>T</H2>\n<h3>s</h3>"));
    EXPECT_EQ(Helper::removeDelimiters(QString()), QString());

    EXPECT_EQ(Helper::objectLength(J(R"({"a":1,"b":2})")), 2);
    EXPECT_EQ(Helper::objectLength(QJsonValue()), 0);
    // Only members of an object are counted, so a list of two still gives 0.
    EXPECT_EQ(Helper::objectLength(J("[1,2]")), 0);

    const Helper h(wireConfig());
    // The server address is cut off the front before slashes become dashes, so the result depends
    // on DOMAIN_ROOT. The double bar stays as it is.
    EXPECT_EQ(h.sanitizeStatString(QStringLiteral("https://app.selvor.it/images/news/a.png")),
              QStringLiteral("images-news-a.png"));
    EXPECT_EQ(h.sanitizeStatString(QStringLiteral("Home||Offerte/Settimana")), QStringLiteral("Home||Offerte-Settimana"));
}

TEST(HelperCipher, KnownAnswersPinTheWireForm)
{
    const Helper h(wireConfig());
    // A round trip would still pass if encrypt and decrypt changed together; these fixed answers
    // would not, and the server depends on them.
    EXPECT_EQ(h.encrypt(QStringLiteral("A")), QStringLiteral("1M.."));
    EXPECT_EQ(h.encrypt(QStringLiteral("Selvor")), QStringLiteral("X0dTS0TZ"));
    EXPECT_EQ(h.encrypt(QStringLiteral("mario.rossi@example.it")), QStringLiteral("tx6PMIWWSyzK_XpIhjThtIq7h3s7_M.."));
    EXPECT_EQ(h.decrypt(QStringLiteral("tx6PMIWWSyzK_XpIhjThtIq7h3s7_M..")), QStringLiteral("mario.rossi@example.it"));
}

TEST(HelperCipher, LengthsPadsAndAsciiRoundTrip)
{
    const AppConfig defaults; // the app's own settings
    const Helper h(defaults);
    const QChar pad = defaults.CIPHER_ALPHABET.at(Base64::PAD);
    EXPECT_EQ(h.encrypt(QString()), QString());
    EXPECT_EQ(h.decrypt(QString()), QString());
    for (int n = 1; n <= 7; ++n) {
        const QString t = QStringLiteral("abcdefg").left(n);
        const QString c = h.encrypt(t);
        // Three characters become four, and a started group counts as a full one. For n = 4, (4 +
        // 2) / 3 is 2, so the result has 8 characters, and 4 % 3 = 1 leaves two pads; n = 5 also
        // gives 8, with one pad.
        EXPECT_EQ(c.size(), 4 * ((n + 2) / 3)) << n;
        const int pads = n % 3 == 0 ? 0 : 3 - n % 3;
        EXPECT_EQ(c.count(pad), pads) << n;
        EXPECT_EQ(h.decrypt(c), t) << n;
    }
    QString ascii;
    // The range starts at 0, so a zero character must not end the text early.
    for (char16_t u = 0; u < 128; ++u)
        ascii += QChar(u);
    EXPECT_EQ(h.decrypt(h.encrypt(ascii)), ascii);
    // Up to 165 every unit survives whichever key letter it meets.
    QString upper;
    for (char16_t u = 128; u <= 165; ++u)
        upper += QChar(u);
    EXPECT_EQ(h.decrypt(h.encrypt(upper)), upper);
}

TEST(HelperCipher, ShortAndForeignCipherTextNeverFails)
{
    const AppConfig defaults;
    const Base64 b64(defaults.CIPHER_ALPHABET);
    const QString a = defaults.CIPHER_ALPHABET;
    const QString two = a.mid(5, 2);
    EXPECT_EQ(b64.decode(two).size(), 3);                                   // missing positions count 0
    EXPECT_EQ(b64.decode(two + a.at(Base64::PAD) + a.at(Base64::PAD)).size(), 1); // a padded group gives one

    const Helper h(defaults);
    // These cover characters outside the alphabet, a surrogate pair, a lone surrogate and lengths
    // that aren't a multiple of four. The last entry repeats one letter of the alphabet seven
    // times, so its second group is incomplete.
    const QString foreign[] = {QStringLiteral("!"), QStringLiteral("€€€€€"), QStringLiteral("héllo wörld"),
                               QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("%%%%"),
                               QString(QChar(u'\xFFFF')) + QChar(u'\xD800'), QString(7, a.at(65))};
    for (const QString& f : foreign) {
        const QString out = h.decrypt(f);
        // The limit is three characters for each started group of four, plus three to spare: an
        // input of 7 may give at most 2 * 3 + 3 = 9.
        EXPECT_LE(out.size(), (f.size() + 3) / 4 * 3 + 3);
        (void)h.encrypt(f);
    }
    // Units above 255 after shifting don't come back, but the cipher text is the
    // server's: pinned, so the same input always gives it.
    const QString accented = QStringLiteral("passwòrd");
    // The letter ò is unit 242, well above the 165 up to which the round trip holds.
    EXPECT_EQ(Helper(wireConfig()).encrypt(accented), QStringLiteral("_X6K_wFZSIl."));
    EXPECT_NE(h.decrypt(h.encrypt(accented)), accented);
}

TEST(HelperAlias, EqualInputsEqualDifferentInputsDifferent)
{
    const Helper h(wireConfig());
    const QString screen = QStringLiteral("screen");
    EXPECT_EQ(h.createAlias(QString(), screen), h.createAlias(QStringLiteral("unknown"), screen));
    EXPECT_EQ(h.createAlias(QStringLiteral(""), screen), h.createAlias(QStringLiteral("unknown"), screen));
    // The server address in front of a name doesn't count, so a full address and its last part
    // give one alias.
    EXPECT_EQ(h.createAlias(QStringLiteral("https://app.selvor.it/Offerte"), screen),
              h.createAlias(QStringLiteral("Offerte"), screen));
    EXPECT_EQ(h.createAlias(QStringLiteral("Città||Negozi"), screen, QStringLiteral("12")),
              h.createAlias(QStringLiteral("Città||Negozi"), screen, QStringLiteral("12")));

    // Accented and non-Latin names that a per-unit cipher folds together ("Però" and
    // "Perú" give one cipher text when the name is ciphered as it stands), names
    // that differ only where the target view ends, and different target ids.
    struct In {
        const char* name;
        const char* view;
        const char* id;
    };
    // The rows with a, b and c guard the joining of the parts: glued with plain dashes, view "a"
    // with name "b-c" and view "a-b" with name "c" would both read a-b-c. The row with id "b"
    // collides in the same way, whether the id goes before or after the name. The last two catch
    // an escape that isn't itself escaped: if a dash became %2D, the literal name "%2D" would meet
    // it.
    const In inputs[] = {
        {"Caffè", "itemlist", ""},  {"Caffé", "itemlist", ""},    {"Caffê", "itemlist", ""},
        {"Caffe", "itemlist", ""},  {"Città", "itemlist", ""},    {"Cittá", "itemlist", ""},
        {"Però", "itemlist", ""},   {"Perú", "itemlist", ""},
        {"Πίτσα", "itemlist", ""},  {"Пицца", "itemlist", ""},    {"ピザ", "itemlist", ""},
        {"Caffè", "item", ""},      {"Caffè", "item", "7"},       {"Caffè", "item", "8"},
        {"b-c", "a", ""},           {"c", "a-b", ""},             {"c", "a", "b"},
        {"c-b", "a", ""},           {"%2D", "a", ""},             {"-", "a", ""},
    };
    QSet<QString> seen;
    for (const In& in : inputs) {
        const QString alias =
            h.createAlias(QString::fromUtf8(in.name), QString::fromUtf8(in.view), QString::fromUtf8(in.id));
        EXPECT_FALSE(seen.contains(alias)) << in.name << " " << in.view << " " << in.id;
        seen.insert(alias);
        // An identifier of printable characters only.
        for (const QChar c : alias)
            EXPECT_TRUE(wireConfig().CIPHER_ALPHABET.contains(c));
    }
}

TEST(AppConfigTest, SettingsAndServerAddress)
{
    EXPECT_TRUE(AppConfig().problems().isEmpty()) << AppConfig().problems().join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(AppConfig::appVersion(), QStringLiteral("4.0.105"));

    struct Case {
        const char* in;
        const char* out; // "" = refused
    };
    const Case cases[] = {
        {"https://app.selvor.it/", "https://app.selvor.it/"},
        {"https://app.selvor.it", "https://app.selvor.it/"},
        {"https://app.selvor.it/v2", "https://app.selvor.it/v2/"},
        {"http://127.0.0.1:8123/", "http://127.0.0.1:8123/"},
        {"http://localhost:9000", "http://localhost:9000/"},
        {"http://[::1]:9000/", "http://[::1]:9000/"},
        {"http://app.selvor.it/", ""},
        {"ftp://app.selvor.it/", ""},
        {"https:///", ""},
        {"app.selvor.it", ""},
        {"https://app.selvor.it/?a=1", ""},
        {"https://user:pw@app.selvor.it/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppConfig::normaliseDomainRoot(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    AppConfig bad;
    bad.DOMAIN_ROOT = QStringLiteral("http://example.com/");
    bad.APP_KEY = QStringLiteral("short");
    bad.CIPHER_KEY = QStringLiteral("abcdef");
    bad.CIPHER_ALPHABET = QStringLiteral("AAB");
    // All four settings above are wrong, and each is reported once; the check doesn't stop at the
    // first.
    EXPECT_EQ(bad.problems().size(), 4);
    for (const QString& p : bad.problems())
        EXPECT_FALSE(p.contains(QLatin1String("example.com"))); // settings are never echoed
}

TEST(HelperViews, EmptyAndFilledRectanglesGiveSizeAndTakeTouches)
{
    // The arguments are width, height, x and y. Only the position is cut and kept from going below
    // 0; the size keeps its fraction, as the bounds of 120.5 show.
    const auto empty = Helper::createEmptyMc(120.5, 40, 10.9, -3);
    EXPECT_EQ(empty->x(), 10); // fractions cut
    EXPECT_EQ(empty->y(), 0);  // never negative
    EXPECT_EQ(empty->bounds(), QRectF(0, 0, 120.5, 40));
    ASSERT_EQ(empty->graphics().items().size(), 1u);
    const auto& fill = *empty->graphics().items().front().fill;
    EXPECT_EQ(fill.alpha, 0.0);
    EXPECT_EQ(fill.color, QColor(Qt::black));
    EXPECT_TRUE(empty->graphics().hitTest(QPointF(60, 20))) << "the invisible fill takes touches";

    const auto filled = Helper::createFilledMc(50, 50, 2, 3, 0x093167, 0.5);
    EXPECT_EQ(filled->x(), 2);
    EXPECT_EQ(filled->y(), 3);
    const auto& f = *filled->graphics().items().front().fill;
    EXPECT_EQ(f.color, QColor::fromRgb(0x093167));
    EXPECT_EQ(f.alpha, 0.5);
    // Without the last arguments the fill is fully opaque, unlike the empty rectangle, whose fill
    // has alpha 0.
    EXPECT_EQ(Helper::createFilledMc(1, 1)->graphics().items().front().fill->alpha, 1.0);
}

TEST(HelperViews, OutlineIsAGlowOfTheFieldWithOneLook)
{
    Fonts fonts;
    fonts.registerFrom();
    auto parent = Node::create("row");
    auto field = TextField::create(fonts, "titleTF");
    field->setText("Offerte");
    parent->addChild(field);
    auto shadow = DropShadowFilter::create();
    field->setFilters({shadow});

    // Strength as given; missing, unreadable or 0 takes the default.
    const struct {
        double strength, expected;
    } cases[] = {{3, 3}, {0, 2}, {NAN, 2}, {-1, 2}};
    // The same field goes through all four rows, so the count of 2 (shadow and one glow) would
    // grow to 3 in the second row if the old outline were kept.
    for (const auto& c : cases) {
        ASSERT_TRUE(Helper::addOutline(*field, 0xFF0000, 4, c.strength));
        ASSERT_EQ(field->filters().size(), 2u) << "an outline replaces the one before, other filters stay";
        EXPECT_EQ(field->filters().front(), shadow);
        // The outline goes behind the existing filters. The cast gives null if the last filter is
        // some other kind, which the next check catches.
        const auto* glow = dynamic_cast<const GlowFilter*>(field->filters().back().get());
        ASSERT_TRUE(glow);
        EXPECT_EQ(glow->strength, c.expected) << c.strength;
        EXPECT_EQ(glow->blurX, 4);
        EXPECT_EQ(glow->blurY, 4);
        EXPECT_EQ(glow->alpha, 0.7);
        EXPECT_EQ(glow->quality, 2);
        EXPECT_EQ(glow->color, QColor(0xFF, 0, 0));
    }
    EXPECT_EQ(parent->numChildren(), 1) << "nothing is added beside the field: the outline moves with it";

    // Not a text field, or no thickness: nothing.
    auto icon = Node::create("icon");
    EXPECT_FALSE(Helper::addOutline(*icon, 0xFF0000));
    EXPECT_TRUE(icon->filters().empty());
    auto plain = TextField::create(fonts, "plain");
    // An unusable strength falls back to a default, but a thickness of 0 or NaN means no outline
    // at all, and the false result tells the caller so.
    EXPECT_FALSE(Helper::addOutline(*plain, 0xFF0000, 0));
    EXPECT_FALSE(Helper::addOutline(*plain, 0xFF0000, NAN));
    EXPECT_TRUE(plain->filters().empty());
}

} // namespace
