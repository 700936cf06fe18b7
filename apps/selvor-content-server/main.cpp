/*
 * Turns the command line into ContentServer options, starts the server and then stays in the event
 * loop. A missing folder, a bad number or a bad fail pattern ends the run with exit code 2 before
 * a server exists, while a failure to listen gives 1. Once listening, the server's base URL goes
 * to standard output and the messages go to standard error, so a calling script can read the
 * address on its own.
 */
#include "ContentServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
// Next to the binary first (an installed copy), else the source tree's demo content.
QString defaultContentDir()
{
    // The path starts from the binary's folder, not the working directory. Qt needs the
    // application object for that, so call this only after main has made it.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("content"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QStringLiteral(SELVOR_DEFAULT_CONTENT);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("selvor-content-server"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Answers the Selvor app's requests from a content folder, on loopback."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("content"), QStringLiteral("Content folder (default: demo/content)."), QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("port"), QStringLiteral("Port; 0 picks a free one and prints it."), QStringLiteral("N"),
                   QStringLiteral("0")});
    cli.addOption({QStringLiteral("delay-ms"), QStringLiteral("Delay every answer by N ms."), QStringLiteral("N"),
                   QStringLiteral("0")});
    cli.addOption({QStringLiteral("fail"),
                   QStringLiteral("Fail requests matching [N*][500:|broken:|close:]REGEX (repeatable; N*: only the "
                                  "first N of them)."),
                   QStringLiteral("PATTERN")});
    cli.addOption({QStringLiteral("variant"),
                   QStringLiteral("Answer from views/NAME/ first where it has a file (e.g. logged-in)."),
                   QStringLiteral("NAME")});
    cli.process(app);

    QTextStream err(stderr);
    ContentServer::Options options;
    options.contentDir = cli.isSet(QStringLiteral("content")) ? cli.value(QStringLiteral("content")) : defaultContentDir();
    options.variant = cli.value(QStringLiteral("variant"));
    if (!QFileInfo(options.contentDir).isDir()) {
        err << "selvor-content-server: no content folder at " << options.contentDir << '\n';
        return 2;
    }
    bool ok = false;
    // Text that is not a number converts to 0, which would pass as "pick a free port", so ok is
    // tested too. The range test comes before the cast to quint16, which would turn 70000 into
    // 4464.
    const int port = cli.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        err << "selvor-content-server: bad --port\n";
        return 2;
    }
    options.port = quint16(port);
    options.delayMs = cli.value(QStringLiteral("delay-ms")).toInt(&ok);
    if (!ok || options.delayMs < 0) {
        err << "selvor-content-server: bad --delay-ms\n";
        return 2;
    }
    for (const QString& pattern : cli.values(QStringLiteral("fail"))) {
        ContentServer::FailRule rule;
        if (!ContentServer::parseFailRule(pattern, &rule)) {
            err << "selvor-content-server: bad --fail pattern " << pattern << '\n';
            return 2;
        }
        options.fail.append(rule);
    }

    ContentServer server(options);
    QString error;
    if (!server.start(&error)) {
        err << "selvor-content-server: cannot listen: " << error << '\n';
        return 1;
    }
    err << "selvor-content-server: serving " << QDir(options.contentDir).absolutePath() << '\n';
    // Both streams are flushed before the event loop, or a reader on a pipe could wait for the URL
    // without end. The URL is asked for after start() because with port 0 the number is known only
    // then.
    err.flush();
    QTextStream out(stdout);
    out << server.baseUrl().toString() << '\n';
    out.flush();
    return app.exec();
}
