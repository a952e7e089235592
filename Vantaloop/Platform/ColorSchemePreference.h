#pragma once

#include <QObject>

#include <memory>

namespace vl {

// The desktop's light-or-dark preference for applications, as its settings service says it,
// followed while the app runs.
class ColorSchemePreference : public QObject {
    Q_OBJECT
public:
    enum class Scheme { unknown, dark, light }; // unknown: no service, or no preference given

    virtual Scheme scheme() const = 0;

    // The installed source; nullptr when none was installed.
    static ColorSchemePreference* shared();
    static void setShared(std::shared_ptr<ColorSchemePreference> source);

signals:
    // On the main thread, whenever scheme() changed.
    void changed();
};

} // namespace vl
