#pragma once

#include "runtime/Events.h"
#include "runtime/Json.h"
#include "runtime/Scheduler.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Initialize;
class Stage;

// A script that drives the app headless, for the demo and the end-to-end tests
// (`selvor --steps FILE`): JSON lines, one step each ("#" lines and blank lines are
// skipped), run one after another on the app's clock. Each step is written to the
// trace ({"kind":"step", ...}). After the last step the run ends with exit code 0; a
// step that fails (a wait that times out, a bad line) ends it with code 1 and says why.
//
// The steps are the table in Steps.cpp: a name, the help line `selvor --help` prints,
// and the function that runs it. To add a step, add a row there; its function gets the
// step's record and a Step handle, and calls done() (or fail()) when it is over.
class StepsRunner {
public:
    // What a step can reach besides the app.
    struct Host {
        Initialize& app;
        Stage& stage;
        // Writes a named screenshot; false when the run has no screenshot folder.
        std::function<bool(const QString& name)> screenshot;
        // Ends the app and starts it again on the same data, going on with the step of
        // that number (from 1); a run without it can't restart.
        std::function<void(int nextStep)> restart;
    };

    // The running step: finish it with done() or fail(); a later call does nothing.
    class Step {
    public:
        void done();
        void fail(const QString& why);
        Host& host() const;
        Scheduler& scheduler() const;
        // Whether the step is still running (its callbacks check it).
        bool running() const;
        // The step's number in the script, from 1.
        int number() const { return index_ + 1; }

    private:
        friend class StepsRunner;
        Step(StepsRunner* runner, int index, std::weak_ptr<int> alive) : runner_(runner), index_(index), alive_(std::move(alive)) {}
        StepsRunner* runner_;
        int index_;
        std::weak_ptr<int> alive_;
    };
    using StepPtr = std::shared_ptr<Step>;
    using Run = std::function<void(const Record& step, const StepPtr& handle)>;

    struct Kind {
        QString name;
        QString help;
        Run run;
    };
    static const std::vector<Kind>& kinds();
    // "  name  help" lines for --help.
    static QString help();

    explicit StepsRunner(Host host);
    ~StepsRunner();
    StepsRunner(const StepsRunner&) = delete;
    StepsRunner& operator=(const StepsRunner&) = delete;

    // Reads a script; false with the reason (the line and what is wrong with it).
    bool load(const QString& path, QString* why = nullptr);
    bool parse(const QByteArray& text, QString* why = nullptr);
    int size() const { return int(steps_.size()); }

    // Runs the step of that number (from 1) now and the others in turn.
    void start(int first = 1);
    // Called once, with 0 after the last step or 1 after a failure.
    std::function<void(int exitCode, const QString& why)> onFinished;
    bool finished() const { return finished_; }

private:
    void runStep(int index);
    void stepDone(int index);
    void stepFailed(int index, const QString& why);
    void finish(int code, const QString& why);

    Host host_;
    std::vector<Record> steps_;
    std::vector<int> lines_; // the script line of each step
    int current_ = -1;
    bool finished_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
