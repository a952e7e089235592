#include "Services/DailyTaskManager.h"

#include "Base/Clock.h"
#include "Base/SettingsStore.h"

#include <QMetaType>

namespace vl {

QString DailyTaskManager::recordKey(const QString& name) {
    return QStringLiteral("Task_") + name + QStringLiteral("_LastExecution");
}

void DailyTaskManager::run(const QString& name, double intervalSeconds, const std::function<void()>& task) {
    SettingsStore& store = SettingsStore::shared();
    const QString key = recordKey(name);
    const double now = Clock::shared().now();

    // Times are stored as doubles; a text, a flag or a list is "not a time".
    const QVariant stored = store.value(key);
    const bool isTime = stored.typeId() == QMetaType::Double;
    const double last = isTime ? stored.toDouble() : 0.0;
    const bool due = !isTime || last > now || now >= last + intervalSeconds;
    if (!due) return;

    if (task) task();
    store.setValue(key, now);
}

} // namespace vl
