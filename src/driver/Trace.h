#pragma once

#include "platform/Http.h"
#include "runtime/Redaction.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Initialize;
class EventDispatcher;
class Node;

// A record of the run as JSON lines, for scripts and end-to-end checks: every named
// event dispatched on the root or the stage, every request with its answer, every
// image load, every outside address opened, every screen entered or left, every
// position received, the first frame drawn. Each line has "t" (the app clock, ms),
// "time" (UTC wall clock) and "wall" (the same, seconds since the Unix epoch to the
// microsecond, for timing from outside). Secrets and personal data never reach it:
// they are taken out field by field before the line becomes JSON: a variable that
// carries one by its name is written as "[redacted]", and the values the app holds
// (Initialize::redaction(), as in the debug output) go from the variables and from
// the texts of addresses, errors and screen names.
//
// Lines: {"kind":"event","on":"root"|"stage","name":...}
//        {"kind":"request","id":n,"method":...,"url":...,"vars":[[name,value],...]}
//        {"kind":"answer","id":n,"ok":...,"status":...,"error":...,"bytes":...}
//        {"kind":"image","url":...}
//        {"kind":"url","scheme":...,"host":...,"opened":...} (an outside address opened; host for web ones)
//        {"kind":"screen","change":"requested"|"cached"|"built"|"waiting"|"entering"|"entered"|
//                 "answer"|"leaving"|"left"|"removed","name":...,"targetView":..., ...}
//        {"kind":"webview","change":"load"|"message"|...,...} (addresses without their query)
//        {"kind":"location","lat":...,"lon":...}
//        {"kind":"frame","n":1}
class Trace {
public:
    static inline const QString REDACTED = Redaction::MARK;

    explicit Trace(Initialize& app);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes to this file (replacing it, or after what it holds with `append`); false
    // with the reason when it can't.
    bool open(const QString& path, QString* why = nullptr, bool append = false);
    // Keeps the lines in memory as well (tests).
    void keepLines(bool on);
    const QList<QJsonObject>& lines() const;

    // Starts watching the root, the stage (when there is one) and the app's
    // transport and image source. Call it before the chain starts.
    void attach();

    // The screen engine reports here; `extra` adds fields to the line.
    void screen(const QString& change, const QString& name, const QString& targetView = {},
                const QJsonObject& extra = {});
    // The web view and its bridge report here.
    void webView(const QString& change, const QJsonObject& details = {});
    // Each position the app receives (the one its requests send from then on).
    void location(double lat, double lon);
    // Whoever draws the stage reports its first frame here.
    void frame(int number);
    // A line of another kind (the steps of a --steps run, say).
    void line(const QString& kind, const QJsonObject& fields);

    // Whether a variable of this name carries a secret or personal data (app key,
    // password, tokens, the ciphered user id, the device id, the user's id, name and
    // card, a scanned code).
    static bool secretVariable(const QString& name);
    // The variables with those of a secret name redacted, the others through `redaction`.
    static FormVars redacted(const FormVars& vars, const Redaction& redaction = {});

    struct Sink;

private:
    void watch(EventDispatcher& target, const QString& on);

    Initialize& app_;
    std::shared_ptr<Sink> sink_;
    bool attached_ = false;
    std::weak_ptr<Node> stage_; // the stage may go before the trace

};
