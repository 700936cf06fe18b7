#pragma once

// The app and the content server as separate processes on loopback, for the
// end-to-end tests: the server's base URL from its first line, the app's trace.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

inline const QString kBin = QStringLiteral(SELVOR_BINARY_DIR "/apps");

struct ContentServerProcess {
    QProcess process;
    QString url;

    bool start(const QStringList& extra = {})
    {
        process.setProgram(kBin + QStringLiteral("/selvor-content-server/selvor-content-server"));
        process.setArguments(QStringList{"--port", "0", "--content", QStringLiteral(SELVOR_SOURCE_DIR "/demo/content")} +
                             extra);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        // The first line on stdout is the base URL.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return false;
        url = QString::fromUtf8(process.readLine()).trimmed();
        return url.startsWith(QLatin1String("http://127.0.0.1:"));
    }
    ~ContentServerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
};

struct AppRun {
    int exitCode = -1;
    bool finished = false;
    QList<QJsonObject> trace;
    QByteArray output;

    QStringList events() const
    {
        QStringList out;
        for (const QJsonObject& l : trace)
            if (l.value("kind").toString() == "event")
                out << l.value("name").toString();
        return out;
    }
    QList<QJsonObject> ofKind(const QString& kind) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& l : trace)
            if (l.value("kind").toString() == kind)
                out << l;
        return out;
    }
};

// `selvor --headless` against the server with its data in `dataDir` and a trace there.
inline AppRun runApp(const QString& server, const QString& dataDir, const QStringList& extra, int timeoutMs = 30000)
{
    AppRun r;
    const QString tracePath = QDir(dataDir).filePath(QStringLiteral("trace.jsonl"));
    QFile::remove(tracePath);
    QProcess app;
    app.setProgram(kBin + QStringLiteral("/selvor/selvor"));
    app.setArguments(QStringList{"--headless", "--server", server, "--data-dir", dataDir, "--trace", tracePath} + extra);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start();
    r.finished = app.waitForStarted(5000) && app.waitForFinished(timeoutMs);
    if (!r.finished) {
        app.kill();
        app.waitForFinished(3000);
    }
    r.exitCode = app.exitCode();
    r.output = app.readAll();
    QFile f(tracePath);
    if (f.open(QIODevice::ReadOnly))
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (!line.isEmpty())
                r.trace << QJsonDocument::fromJson(line).object();
        }
    return r;
}

// The value of a form variable of a traced request ("" when absent).
inline QString requestVar(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& v : request.value("vars").toArray())
        if (v.toArray().at(0).toString() == name)
            return v.toArray().at(1).toString();
    return {};
}

// A demo steps file (demo/steps/<file>) run headless on a device against a content server
// of its own, with the app's data and screenshots ("shots") in a temporary folder.
// `problem` says why the run failed ("" when it ended with its steps done).
struct StepsRun {
    ContentServerProcess server;
    QTemporaryDir data;
    AppRun run;
    QString problem;
    QString shots() const { return QDir(data.path()).filePath(QStringLiteral("shots")); }

    // The content server's log (its stderr); the server stops.
    QByteArray serverLog()
    {
        if (server.process.state() != QProcess::NotRunning) {
            server.process.terminate();
            server.process.waitForFinished(3000);
        }
        log += server.process.readAllStandardError();
        return log;
    }
    // Where something matching `value` shows in what the run printed (the app's stdout
    // and stderr, the server's log) or in a text of the trace (its numbers are its own):
    // the lines, "" when nowhere.
    QString whereShown(const QRegularExpression& value)
    {
        QStringList found;
        const auto look = [&](const QString& where, const QString& text) {
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (line.contains(value))
                    found << where + QStringLiteral(": ") + line;
        };
        look(QStringLiteral("app"), QString::fromUtf8(run.output));
        look(QStringLiteral("server"), QString::fromUtf8(serverLog()));
        for (QJsonObject l : run.trace) {
            l.remove(QStringLiteral("time")); // the clock's
            QStringList texts;
            collectTexts(l, texts);
            if (!texts.filter(value).isEmpty())
                found << QStringLiteral("trace: ") + QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact));
        }
        return found.join(QLatin1Char('\n'));
    }

private:
    static void collectTexts(const QJsonValue& v, QStringList& out)
    {
        if (v.isString())
            out << v.toString();
        else if (v.isArray())
            for (const QJsonValue& item : v.toArray())
                collectTexts(item, out);
        else if (v.isObject())
            for (const QJsonValue& item : v.toObject())
                collectTexts(item, out);
    }

    QByteArray log;
};

inline std::unique_ptr<StepsRun> runDemoSteps(const QString& device, const QString& stepsFile,
                                              const QStringList& extra = {}, int timeoutMs = 60000,
                                              const QStringList& serverExtra = {})
{
    auto r = std::make_unique<StepsRun>();
    if (!r->server.start(serverExtra) || !r->data.isValid()) {
        r->problem = QStringLiteral("the content server did not start");
        return r;
    }
    r->run = runApp(r->server.url, r->data.path(),
                    QStringList{"--device", device, "--steps", QStringLiteral(SELVOR_SOURCE_DIR "/demo/steps/") + stepsFile,
                                "--screenshot-dir", r->shots()} +
                        extra,
                    timeoutMs);
    const QList<QJsonObject> end = r->run.ofKind(QStringLiteral("steps"));
    if (!r->run.finished || end.size() != 1)
        r->problem = QString::fromUtf8(r->run.output);
    else if (end.front().value("exitCode").toInt() != 0)
        r->problem = end.front().value("why").toString();
    else if (r->run.exitCode != 0) // the steps passed, but the app did not end well (a sanitizer, say)
        r->problem = QString::fromUtf8(r->run.output);
    return r;
}
