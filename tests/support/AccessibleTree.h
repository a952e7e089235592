#pragma once
// The app's widgets as assistive tools (a screen reader) see them, read over the desktop's
// accessibility bus (AT-SPI): names, tooltips, roles, states and where each lies on the screen. A
// test finds a button there the way it would look for it on the screen, then clicks it with the
// pointer. The app exposes its tree when started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl::test {

// One widget as the accessibility bus tells it.
struct AccessibleNode {
    QString service;
    QString path;
    QString name;
    QString description; // a widget's tooltip when it has no description of its own
    quint32 role = 0;
    quint64 states = 0;
    QRect extents; // in the screen's coordinates as the app gives them (Qt's points)
    int depth = 0;

    // AT-SPI's state numbers.
    static constexpr int kFocused = 12, kShowing = 25;
    bool has(int state) const { return (states >> state) & 1; }
};

class AccessibleTree {
public:
    // AT-SPI's role numbers.
    static constexpr quint32 kRolePushButton = 43, kRoleText = 61, kRoleEntry = 79;

    // The tree of the process `pid` on this session's accessibility bus; not valid() when there is
    // no such bus.
    explicit AccessibleTree(qint64 pid) : pid_(pid) {
        QDBusMessage ask =
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            reply.arguments().constFirst().toString(), QStringLiteral("vl-test-a11y-%1").arg(pid)));
    }
    ~AccessibleTree() {
        if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    }
    bool valid() const { return bus_ && bus_->isConnected(); }

    // The app's name on the bus once it has registered there (empty before).
    QString service() {
        if (!service_.isEmpty() || !valid()) return service_;
        const QStringList names = bus_->interface()->registeredServiceNames().value();
        for (const QString& name : names)
            if (name.startsWith(QLatin1Char(':')) &&
                bus_->interface()->servicePid(name).value() == quint32(pid_))
                service_ = name;
        return service_;
    }

    // Every shown widget of the app's shown windows, depth first (a window before its children).
    std::vector<AccessibleNode> shown() {
        std::vector<AccessibleNode> nodes;
        if (service().isEmpty()) return nodes;
        for (const auto& [svc, path] : children(service_, QStringLiteral("/org/a11y/atspi/accessible/root")))
            walk(svc, path, 0, nodes);
        return nodes;
    }

    // The first shown widget that `match` accepts.
    std::optional<AccessibleNode> find(const std::function<bool(const AccessibleNode&)>& match) {
        for (const AccessibleNode& node : shown())
            if (match(node)) return node;
        return std::nullopt;
    }

    // A text field's text.
    QString text(const AccessibleNode& node) {
        const QDBusMessage reply = call(node.service, node.path, "org.a11y.atspi.Text", "GetText", {0, -1});
        return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    }

private:
    QDBusMessage call(const QString& service, const QString& path, const char* interface, const char* method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, path, QLatin1String(interface), QLatin1String(method));
        message.setArguments(arguments);
        const QDBusMessage reply = bus_->call(message, QDBus::Block, 5000);
        // An error (a widget gone meanwhile, no such interface) carries no answer.
        return reply.type() == QDBusMessage::ReplyMessage ? reply : QDBusMessage();
    }
    QVariant property(const QString& service, const QString& path, const char* name) {
        const QDBusMessage reply = call(service, path, "org.freedesktop.DBus.Properties", "Get",
                                        {QStringLiteral("org.a11y.atspi.Accessible"), QLatin1String(name)});
        if (reply.arguments().isEmpty()) return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    std::vector<std::pair<QString, QString>> children(const QString& service, const QString& path) {
        std::vector<std::pair<QString, QString>> found;
        const QDBusMessage reply = call(service, path, "org.a11y.atspi.Accessible", "GetChildren");
        if (reply.arguments().isEmpty()) return found;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString childService;
            QDBusObjectPath childPath;
            list.beginStructure();
            list >> childService >> childPath;
            list.endStructure();
            found.emplace_back(childService, childPath.path());
        }
        list.endArray();
        return found;
    }
    void walk(const QString& service, const QString& path, int depth, std::vector<AccessibleNode>& nodes) {
        AccessibleNode node;
        node.service = service;
        node.path = path;
        node.depth = depth;
        {
            const QDBusMessage reply = call(service, path, "org.a11y.atspi.Accessible", "GetState");
            if (reply.arguments().isEmpty()) return;
            const QDBusArgument words = reply.arguments().constFirst().value<QDBusArgument>();
            QList<quint32> bits;
            words >> bits;
            if (bits.size() >= 2) node.states = quint64(bits[0]) | (quint64(bits[1]) << 32);
        }
        if (!node.has(AccessibleNode::kShowing)) return;
        const QDBusMessage role = call(service, path, "org.a11y.atspi.Accessible", "GetRole");
        if (!role.arguments().isEmpty()) node.role = role.arguments().constFirst().toUInt();
        node.name = property(service, path, "Name").toString();
        node.description = property(service, path, "Description").toString();
        const QDBusMessage extents = call(service, path, "org.a11y.atspi.Component", "GetExtents", {0u});
        if (!extents.arguments().isEmpty()) {
            const QDBusArgument box = extents.arguments().constFirst().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            box.beginStructure();
            box >> x >> y >> w >> h;
            box.endStructure();
            node.extents = QRect(x, y, w, h);
        }
        nodes.push_back(node);
        for (const auto& [childService, childPath] : children(service, path))
            walk(childService, childPath, depth + 1, nodes);
    }

    qint64 pid_;
    std::unique_ptr<QDBusConnection> bus_;
    QString service_;
};

} // namespace vl::test
