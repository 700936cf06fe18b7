// The demo's three items on a phone and a tablet, with the demo's configuration and
// images: nothing runs past the row's sides and no part's text spills out of its slot.
// With SELVOR_SHOTS set, each page is also written whole (taller than any screen) as
// item-<id>-<device>.png into that folder.
#include "support/ItemApp.h"

#include "display/Renderer.h"
#include "views/items/ItemPart.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Opens a demo item on a faked device and measures the text fields of the settled page against the
// row's width and, inside stacked parts, against the height their template gives them. The demo's
// configuration, language and pictures are loaded before the item is opened, so the page is built
// from them. A Demo pairs a device profile with an item id; the list at the end supplies the pairs
// and also derives the test names from them. Drawing the page to a file comes last and depends on
// an environment variable, so a normal run just measures.
struct Demo {
    QString device;
    QString item;
};

class ItemDemoPagesTest : public ::testing::TestWithParam<Demo> {};

void useDemoContent(ItemApp& t)
{
    const QJsonObject config = QJsonDocument::fromJson(ChainApp::demo("views/config.json")).object();
    t.conf->Presets = PresetTable(Record(config.value("presets").toObject()));
    t.conf->Extrafields = Record(config.value("extrafields").toObject());
    const QJsonObject params = config.value("params").toObject();
    // Parameters are set one at a time, so those the fixture has and the demo doesn't name keep
    // their values, whereas the preset table, extra fields and language are replaced whole.
    for (auto it = params.begin(); it != params.end(); ++it)
        t.conf->Params.set(it.key(), it.value());
    t.conf->Language = Record(QJsonDocument::fromJson(ChainApp::demo("views/language.json")).object());
    const QString images = QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/");
    QDirIterator files(images + "images", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Cuts the local folder off the path, so that a file under demo/content/images is
        // registered under the domain root as images/ and the rest, the address the app will ask
        // for.
        t.fakes.images->add(QUrl(t.app->config().DOMAIN_ROOT + path.mid(images.size())), QImage(path));
    }
}

TEST_P(ItemDemoPagesTest, PageStaysInsideItsRowAndItsSlots)
{
    FakePlatformOptions options;
    options.profile = *DeviceProfiles::byName(GetParam().device);
    ItemApp t(options);
    useDemoContent(t);
    const QString id = GetParam().item;
    t.http().on([id](const HttpRequest& r) { return r.var("view") == "item" && r.var("id") == id; },
                FakeAnswer::json(ChainApp::demo("views/item." + id + ".json")));
    t.open(ItemApp::target("Novità", "item", id, "24"));
    t.settle(2000);
    const auto page = t.page();
    ASSERT_TRUE(page);
    const double W = t.stg->baseW;

    for (const NodePtr& part : page->children()) {
        const QRectF slot = part->boundsIn(page.get());
        // A stacked part is checked through the text fields inside it. Any other child is checked
        // itself, and skipped if it is not a visible text field with a text.
        const auto* stacked = dynamic_cast<ItemPart*>(part.get());
        const Template* authored = stacked ? t.app->need<TemplateRegistry>().find(part->kind()) : nullptr;
        for (const NodePtr& n : stacked ? part->children() : std::vector<NodePtr>{part}) {
            const auto tf = std::dynamic_pointer_cast<TextField>(n);
            if (!tf || !tf->visible() || tf->text().isEmpty())
                continue;
            const QRectF r = tf->boundsIn(page.get());
            EXPECT_GE(r.left(), 0) << tf->name().toStdString() << " " << tf->text().toStdString();
            EXPECT_LE(r.right(), W) << tf->name().toStdString() << " " << tf->text().toStdString();
            if (authored) {
                EXPECT_GE(r.top(), slot.top() - 0.5) << part->kind().toStdString() << ": " << tf->text().toStdString();
                // The bottom limit comes from the template's height and not from the part's own
                // bounds, because those would grow along with a spilling text and hide it.
                EXPECT_LE(r.bottom(), slot.top() + authored->height + 0.5)
                    << part->kind().toStdString() << ": " << tf->text().toStdString();
            }
        }
    }
    EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->nextY());

    const QByteArray shots = qgetenv("SELVOR_SHOTS");
    if (shots.isEmpty())
        return;
    const double scale = t.stg->stageScale;
    // The page is laid out in units and drawn in pixels. Rounding the height up keeps the last
    // partial pixel row.
    QImage image(int(W * scale), int(std::ceil(page->nextY() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Renderer renderer;
    renderer.render(*page, painter, QTransform::fromScale(scale, scale), QRectF(QPointF(), image.size()));
    painter.end();
    QDir().mkpath(QString::fromLocal8Bit(shots));
    image.save(QString::fromLocal8Bit(shots) + "/item-" + id + "-" + GetParam().device + ".png");
}

INSTANTIATE_TEST_SUITE_P(Demo, ItemDemoPagesTest,
                         ::testing::Values(Demo{"android-phone", "101"}, Demo{"android-phone", "102"},
                                           Demo{"android-phone", "103"}, Demo{"ios-tablet", "101"},
                                           Demo{"ios-tablet", "102"}, Demo{"ios-tablet", "103"}),
                         [](const ::testing::TestParamInfo<Demo>& p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphen is replaced: android-phone with 101 becomes
                             // android_phone_101.
                             return QString(p.param.device + "_" + p.param.item).replace('-', '_').toStdString();
                         });

} // namespace
