#include "Initialize.h"

#include <QDebug>

Initialize::Initialize(Platform platform, Scheduler& scheduler, AppConfig config)
    : platform_(std::move(platform)),
      scheduler_(scheduler),
      config_(std::move(config)),
      tweens_(std::make_unique<Tweens>(scheduler_)),
      helper_(std::make_unique<Helper>(config_))
{
}

Initialize::~Initialize()
{
    // Services go in the reverse order of their creation: later ones use earlier ones.
    while (!services_.empty())
        services_.pop_back();
}

void Initialize::debug(const QString& channel, const QString& text) const
{
    qDebug().noquote() << "[" + channel + "]" << text;
    if (debugHook_)
        debugHook_(channel, text);
}
