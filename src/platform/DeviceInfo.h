#pragma once

#include "platform/DeviceProfile.h"
#include "runtime/Events.h"

#include <QString>

struct DisplayMetrics {
    int widthPx = 0;
    int heightPx = 0;
    double xdpi = 160;
    double ydpi = 160;
    double density = 1; // pixels per density-independent pixel
};

// Device facts and display control. Facts are fixed for the run; the display
// switches raise "displayChanged" so the window shell can follow them.
class DeviceInfo : public EventDispatcher {
public:
    virtual QString osName() const = 0;    // "Android", "iOS"
    virtual QString osVersion() const = 0;
    virtual int apiLevel() const = 0;      // 0 where the system has none
    virtual QString deviceName() const = 0;
    virtual QString brand() const = 0;
    virtual QString manufacturer() const = 0;
    virtual QString deviceCode() const = 0;
    virtual QString model() const = 0;
    virtual QString product() const = 0;
    // An id of this installation, stable across runs; never a machine id.
    virtual QString uniqueId() const = 0;
    virtual int yearClass() const = 0;
    virtual DisplayMetrics displayMetrics() const = 0;
    virtual int statusBarHeight() const = 0;
    // Top inset of the display cut-out, in pixels; 0 without one.
    virtual int cutoutTopInset() const = 0;

    virtual void setImmersive(bool on) = 0;
    virtual bool immersive() const = 0;
    virtual void setStatusBarHidden(bool hidden) = 0;
    virtual bool statusBarHidden() const = 0;
};

// Facts from a simulated device profile: the desktop's device and the test fake.
class ProfileDeviceInfo final : public DeviceInfo {
public:
    ProfileDeviceInfo(DeviceProfile profile, QString uniqueId);

    const DeviceProfile& profile() const { return profile_; }

    QString osName() const override { return profile_.os; }
    QString osVersion() const override { return profile_.osVersion; }
    int apiLevel() const override { return profile_.apiLevel; }
    QString deviceName() const override { return profile_.deviceName; }
    QString brand() const override { return profile_.brand; }
    QString manufacturer() const override { return profile_.manufacturer; }
    QString deviceCode() const override { return profile_.deviceCode; }
    QString model() const override { return profile_.model; }
    QString product() const override { return profile_.product; }
    QString uniqueId() const override { return uniqueId_; }
    int yearClass() const override { return profile_.yearClass; }
    DisplayMetrics displayMetrics() const override;
    int statusBarHeight() const override { return profile_.statusBarPx; }
    int cutoutTopInset() const override { return profile_.cutoutTopPx; }

    void setImmersive(bool on) override;
    bool immersive() const override { return immersive_; }
    void setStatusBarHidden(bool hidden) override;
    bool statusBarHidden() const override { return statusBarHidden_; }

private:
    DeviceProfile profile_;
    QString uniqueId_;
    bool immersive_ = false;
    bool statusBarHidden_ = false;
};

namespace DeviceIds {
// The installation id kept in `dataDir` ("device-id"), made on first use as a random
// UUID and written atomically; the same folder always gives the same id. Falls back
// to an id for this run only when the folder can't be written.
QString forDataFolder(const QString& dataDir);
} // namespace DeviceIds
