/*
 * Turns a configured list of barcode names and numbers into symbology numbers, and plays a scanner
 * whose codes, cancels and permission answers come from its caller. A permission request goes
 * through the scheduler, and its answer is raised as an event on the owning scanner only if the
 * state changes. Reads and cancels raise their events directly, and only while a scan runs.
 */
#include "platform/Scanner.h"

#include <QRegularExpression>

namespace Symbology {

// Codabar, QrCode and SqCode fall to the default: parseList knows them too, but they are no
// product codes.
bool isProductBarcode(int number)
{
    switch (number) {
    case Partial:
    case Ean2:
    case Ean5:
    case Ean8:
    case UpcE:
    case Isbn10:
    case UpcA:
    case Ean13:
    case Isbn13:
    case Composite:
    case Interleaved2of5:
    case DataBar:
    case DataBarExpanded:
    case Code39:
    case Pdf417:
    case Code93:
    case Code128:
        return true;
    default:
        return false;
    }
}

// Keeps the order of first mention and drops repeats: "13,EAN-13;qr_code,7" gives 13 and 64, with
// "7" added to `unknown`. That list is appended to, not cleared first.
QList<int> parseList(const QString& text, QStringList* unknown)
{
    struct Name {
        const char* name;
        int number;
    };
    static const Name names[] = {
        {"PARTIAL", Partial},    {"EAN2", Ean2},
        {"EAN5", Ean5},          {"EAN8", Ean8},
        {"UPCE", UpcE},          {"ISBN10", Isbn10},
        {"UPCA", UpcA},          {"EAN13", Ean13},
        {"ISBN13", Isbn13},      {"COMPOSITE", Composite},
        {"I25", Interleaved2of5}, {"ITF", Interleaved2of5},
        {"INTERLEAVED2OF5", Interleaved2of5}, {"DATABAR", DataBar},
        {"RSS14", DataBar},      {"DATABAREXP", DataBarExpanded},
        {"DATABAREXPANDED", DataBarExpanded}, {"RSSEXPANDED", DataBarExpanded},
        {"CODABAR", Codabar},    {"CODE39", Code39},
        {"PDF417", Pdf417},      {"QRCODE", QrCode},
        {"QR", QrCode},          {"SQCODE", SqCode},
        {"CODE93", Code93},      {"CODE128", Code128},
    };
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    static const QRegularExpression noise(QStringLiteral("[-_ ]"));
    QList<int> out;
    for (const QString& entry : text.split(separators, Qt::SkipEmptyParts)) {
        bool isNumber = false;
        int number = entry.toInt(&isNumber);
        if (!isNumber) {
            QString key = entry.toUpper().remove(noise);
            // The separators are gone by now, so "zbar_qr-code" arrives as "ZBARQRCODE" and is
            // looked up as "QRCODE".
            if (key.startsWith(QLatin1String("ZBAR")))
                key = key.mid(4);
            number = -1;
            for (const Name& n : names)
                if (key == QLatin1String(n.name))
                    number = n.number;
        }
        // Entries given as numbers pass this check too, so a number without a symbology is refused
        // like a misspelt name.
        const bool known = number == QrCode || number == Codabar || number == SqCode || isProductBarcode(number);
        if (!known) {
            if (unknown)
                *unknown << entry;
            continue;
        }
        if (!out.contains(number))
            out << number;
    }
    return out;
}

} // namespace Symbology

QString Scanner::authorisationName(Authorisation a)
{
    switch (a) {
    case Authorisation::Authorised:
        return QStringLiteral("authorised");
    case Authorisation::ShouldExplain:
        return QStringLiteral("shouldExplain");
    case Authorisation::Denied:
        return QStringLiteral("denied");
    case Authorisation::NotDetermined:
        return QStringLiteral("notDetermined");
    case Authorisation::Restricted:
        return QStringLiteral("restricted");
    case Authorisation::Unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

KeptCameraPermission::KeptCameraPermission(Scheduler& scheduler, Scanner& owner, Scanner::Authorisation initial)
    : scheduler_(scheduler), owner_(owner), state_(initial)
{
}

void KeptCameraPermission::set(Scanner::Authorisation a)
{
    if (a == state_)
        return;
    // Stored before the event is raised, so a handler that asks for the state gets the new one.
    state_ = a;
    owner_.dispatch(Scanner::AuthorisationChanged, {{QStringLiteral("status"), Scanner::authorisationName(a)}});
}

void KeptCameraPermission::request()
{
    // A decided state is not asked about again, and no event follows.
    if (state_ != Scanner::Authorisation::NotDetermined && state_ != Scanner::Authorisation::Unknown)
        return;
    // The queued call holds a bare `this`; the token expires with the object, so a late call does
    // nothing. `answer_` is read when the call runs, so an answer set after the request still
    // counts.
    const std::weak_ptr<int> alive = alive_;
    scheduler_.callLater(0, [this, alive] {
        if (!alive.expired())
            set(answer_);
    });
}

FakeScanner::FakeScanner(Scheduler& scheduler, bool available)
    : available_(available), permission_(scheduler, *this, Authorisation::NotDetermined)
{
}

FakeScanner::~FakeScanner() = default;

void FakeScanner::requestAuthorisation()
{
    // Counted even when the permission is already decided.
    ++requests_;
    permission_.request();
}

void FakeScanner::start(const ScanOptions& options)
{
    starts_ << options;
    scanning_ = true;
}

void FakeScanner::stop()
{
    if (!scanning_)
        return;
    // A scan ended by cancel() is not counted in `stops_`.
    scanning_ = false;
    ++stops_;
}

bool FakeScanner::read(const QString& text, int symbology)
{
    if (!scanning_)
        return false;
    dispatch(Found, {{QStringLiteral("text"), text}, {QStringLiteral("symbology"), symbology}});
    return true;
}

bool FakeScanner::cancel()
{
    if (!scanning_)
        return false;
    // Cleared before the event, so a scan started by a handler is not marked as ended afterwards.
    scanning_ = false;
    dispatch(Cancelled);
    return true;
}
