/*
 * Checks the functions that build, clean and judge page addresses, each called directly with fixed
 * values. The tests share one root address and one set of application parameters; a test that
 * needs other values changes its own copy. Expected addresses are mostly written out in full, so
 * both the order of the parameters and their escaping are pinned. Where escaping matters most, a
 * small decoder reads the value back as a server would.
 */
#include "Startup/WebPages.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using namespace WebPages;

const QString kRoot = QStringLiteral("https://app.selvor.it/");

// The scale and density give sf as 2.7 / 2.625, "_P" becomes ds=P, and the euro sign in the
// password takes three percent escapes, one for each UTF-8 byte.
AppParams params()
{
    AppParams p;
    p.appKey = QStringLiteral("holgKJTvUxLIFG5ereQTn7");
    p.version = QStringLiteral("4.0.105");
    p.userLogged = true;
    p.userid = QStringLiteral("55");
    p.password = QStringLiteral("s3gr€to");
    p.stageScale = 2.7;
    p.floatDp = 2.625;
    p.devSuffix = QStringLiteral("_P");
    return p;
}

// What a server makes of a query value: "+" is a space, then percent escapes.
QString serverDecoded(const QString& address, const QString& name)
{
    // The query stays encoded while it is split, so an escaped "&" inside a value (%26) isn't
    // taken for a separator.
    const QString query = QUrl(address).query(QUrl::FullyEncoded);
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (pair.left(eq) == name) {
            QByteArray v = pair.mid(eq + 1).toLatin1();
            // This must come before the percent decoding: "1%2B1+2" becomes "1%2B1 2" and then
            // "1+1 2". The other way round, the real plus would turn into a space as well.
            v.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
        }
    }
    // Tells a parameter that is absent from one that is there with an empty value.
    return QStringLiteral("(missing)");
}

TEST(WebPagesTest, AppParametersOnlyForTheServersOwnPages)
{
    const QString all = QStringLiteral("appwv=1&appkey=holgKJTvUxLIFG5ereQTn7&vs=4.0.105&u=55&pw=s3gr%E2%82%ACto&sf=") +
                        QString::number(2.7 / 2.625, 'g', QLocale::FloatingPointShortest) + QStringLiteral("&ds=P");
    // The first three rows are the server's own: the parameters follow "?" or, after an existing
    // query, "&", and go in before a fragment. Host case and an explicit 443 don't matter to the
    // comparison, yet the address keeps them as written. The last row shows that a user name
    // before the host is enough to be refused.
    const struct {
        const char* address;
        QString expected;
    } cases[] = {
        {"https://app.selvor.it/volantino", "https://app.selvor.it/volantino?" + all},
        {"https://app.selvor.it/index.php?option=com_vennot&view=flyer&id=7",
         "https://app.selvor.it/index.php?option=com_vennot&view=flyer&id=7&" + all},
        {"https://APP.selvor.it:443/a#pagina-2", "https://APP.selvor.it:443/a?" + all + "#pagina-2"},
        // Another origin, the plain http form of the server, another port, a look-alike host: nothing.
        {"https://www.example.com/page?x=1", "https://www.example.com/page?x=1"},
        {"http://app.selvor.it/volantino", "http://app.selvor.it/volantino"},
        {"https://app.selvor.it:8443/volantino", "https://app.selvor.it:8443/volantino"},
        {"https://app.selvor.it.example.net/volantino", "https://app.selvor.it.example.net/volantino"},
        {"https://user@app.selvor.it/volantino", "https://user@app.selvor.it/volantino"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageAddress(QString::fromLatin1(c.address), kRoot, params()), c.expected) << c.address;

    // A loopback server over plain http is the server.
    EXPECT_EQ(pageAddress("http://127.0.0.1:8123/p", "http://127.0.0.1:8123/", params()),
              "http://127.0.0.1:8123/p?" + all);
    EXPECT_EQ(pageAddress("http://localhost:8123/p", "http://127.0.0.1:8123/", params()), "http://localhost:8123/p");

    // A back link made from a loaded page's address gets its parameters once, fresh.
    const QString loaded = pageAddress("https://app.selvor.it/volantino?p=2", kRoot, params());
    // The loaded address carries u=55, but these parameters are logged out. Equality therefore
    // needs the old set removed, not just added to, while the page's own p=2 stays.
    AppParams later = params();
    later.userLogged = false;
    EXPECT_EQ(pageAddress(loaded, kRoot, later), withAppParams("https://app.selvor.it/volantino?p=2", later));
    EXPECT_EQ(pageAddress("https://app.selvor.it/v?appwv=1&u=9", kRoot, later), withAppParams("https://app.selvor.it/v", later));
}

TEST(WebPagesTest, ParametersPresentOnlyWithTheirValues)
{
    AppParams p = params();
    p.userLogged = false; // the stored password still goes
    EXPECT_EQ(withAppParams("https://app.selvor.it/x", p),
              "https://app.selvor.it/x?appwv=1&appkey=holgKJTvUxLIFG5ereQTn7&vs=4.0.105&pw=s3gr%E2%82%ACto&sf=" +
                  QString::number(2.7 / 2.625, 'g', QLocale::FloatingPointShortest) + "&ds=P");
    p = params();
    // Each empty value drops its parameter: no id means no u, no password no pw, and a density of
    // 0 no sf, as there is nothing to divide by.
    p.userid.clear(); // logged in without an id
    p.password.clear();
    p.floatDp = 0;
    p.devSuffix = QStringLiteral("_T");
    EXPECT_EQ(withAppParams("https://app.selvor.it/x", p),
              "https://app.selvor.it/x?appwv=1&appkey=holgKJTvUxLIFG5ereQTn7&vs=4.0.105&ds=T");
    // 2.5 / 2 gives sf=1.25, and an empty suffix leaves ds out, so sf ends the address.
    p.stageScale = 2.5;
    p.floatDp = 2;
    p.devSuffix.clear();
    EXPECT_TRUE(withAppParams("https://app.selvor.it/x", p).endsWith("&vs=4.0.105&sf=1.25"));

    // A password with the characters a query gives meaning to comes out as it was.
    for (const QString& pw : {QStringLiteral("a&b=c"), QStringLiteral("#hash"), QStringLiteral("1+1 2"),
                              QStringLiteral("100%"), QStringLiteral("perché?")}) {
        p.password = pw;
        EXPECT_EQ(serverDecoded(withAppParams("https://app.selvor.it/x?y=1", p), "pw"), pw);
    }
}

TEST(WebPagesTest, PageAddressesTitlesAndEscapes)
{
    EXPECT_EQ(flyerPage(kRoot, "12"), "https://app.selvor.it/index.php?option=com_vennot&view=flyer&id=12&template=vennot");
    // The id is escaped as a value, so it can't add a second view parameter.
    EXPECT_EQ(k2ItemPage(kRoot, "3&view=x"),
              "https://app.selvor.it/index.php?option=com_k2&view=item&id=3%26view%3Dx&template=vennot");

    // The limit counts the kept characters without the dots: 5 keeps "Volan", while 9 is the
    // title's exact length and cuts nothing. An empty setting falls back to 1000.
    EXPECT_EQ(headerTitle("Volantino", "5"), "Volan...");
    EXPECT_EQ(headerTitle("Volantino", "9"), "Volantino");
    EXPECT_EQ(headerTitle(QString(1200, 'a'), ""), QString(1000, 'a') + "...");
    EXPECT_EQ(headerTitle("Volantino", "molti"), "Volantino");

    EXPECT_EQ(unescape("%7B%22a%22%3A%22%u00e8%u20AC%22%7D"), QString::fromUtf8(R"({"a":"è€"})"));
    // Escapes that are malformed or cut short stay as they are.
    EXPECT_EQ(unescape("100% %zz %u12 %4"), "100% %zz %u12 %4");
    EXPECT_EQ(unescape("%C3%A9"), QString::fromUtf8("Ã©")) << "each escape is one character";

    EXPECT_TRUE(serverOrigin("https://app.selvor.it", kRoot));
    EXPECT_TRUE(serverOrigin("http://[::1]:8123", "http://[::1]:8123/"));
    // Two equal strings don't make a match when they are no real origin.
    EXPECT_FALSE(serverOrigin("null", "null"));
    EXPECT_FALSE(loadable(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(loadable(QUrl("file:///etc/passwd")));
    EXPECT_TRUE(loadable(QUrl("http://www.example.com/")));
    // User info, query and fragment are dropped, so the password parameter doesn't reach a report.
    EXPECT_EQ(forReport(QUrl("https://u:p@app.selvor.it/x?pw=1#f")), "https://app.selvor.it/x");
}

} // namespace
