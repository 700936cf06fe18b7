#pragma once

#include <QString>
#include <QUrl>

// Whether the server host can be reached now. Answers at once; callers that wait
// for the network ask again later.
class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool reachable() = 0;
};

class FakeReachability final : public Reachability {
public:
    bool reachable() override
    {
        ++checks_;
        return reachable_;
    }
    void setReachable(bool on) { reachable_ = on; }
    int checks() const { return checks_; }

private:
    bool reachable_ = true;
    int checks_ = 0;
};

// The system's view of the network (QNetworkInformation) for the server's host:
// a loopback host is always reachable; without a network backend the answer is
// "reachable" and the requests themselves find out.
class SystemReachability final : public Reachability {
public:
    explicit SystemReachability(QUrl server);
    bool reachable() override;

private:
    QUrl server_;
    bool haveBackend_ = false;
};
