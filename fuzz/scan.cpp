// A scanned code as the app handles it: its text (QR, a product barcode or another
// kind; the first byte picks), the barcode lookup's answer and the flylink answer
// (three parts, NUL-separated), and the screen, link or alert they lead to.
#include "FuzzApp.h"

#include "Startup/Scan.h"
#include "platform/Scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App& a = Fuzz::App::instance();
    QByteArray input = Fuzz::bytes(data, size);
    static const QList<int> kinds = {Symbology::QrCode, Symbology::Ean13, Symbology::Ean8, Symbology::UpcA,
                                     Symbology::Code128, Symbology::Pdf417};
    const int symbology = input.isEmpty() ? kinds[0] : kinds[static_cast<unsigned char>(input.at(0)) % kinds.size()];
    if (!input.isEmpty())
        input.remove(0, 1);
    const QList<QByteArray> in = Fuzz::parts(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()), 3);
    a.answer(
        [](const HttpRequest& r) { return r.var(QStringLiteral("task")) == QLatin1String("barcode"); }, in[1]);
    a.fakes().http->on(Fuzz::App::view(QStringLiteral("flylinks")), FakeAnswer::text(in[2]).late(20));
    a.app().need<Scan>().startScan();
    (void)a.fakes().scanner->read(QString::fromUtf8(in[0]), symbology);
    a.run(1500);
    a.app().need<Scan>().stopScan();
    a.home();
    return 0;
}
