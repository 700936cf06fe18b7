#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

struct ShareRequest {
    QString panelTitle; // the sheet's title
    QString message;
    QImage image;       // a bitmap to share, may be null
    QString address;    // a link, may be empty
    QRectF anchor;      // where a popover points (tablets), stage pixels
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const ShareRequest& request) = 0;
};

class FakeShareSheet final : public ShareSheet {
public:
    void share(const ShareRequest& request) override { shared_.append(request); }
    const QList<ShareRequest>& shared() const { return shared_; }

private:
    QList<ShareRequest> shared_;
};
