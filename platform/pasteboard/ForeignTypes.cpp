#include "platform/pasteboard/ForeignTypes.h"

#include "runtime/Log.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tallomer {

namespace {

ForeignTypeReader*& installed()
{
    static ForeignTypeReader* reader = nullptr;
    return reader;
}

#if QT_CONFIG(xcb)
// A slow owner holds the paste or the drop this long at most.
constexpr int kAnswerMilliseconds = 1000;

xcb_atom_t atomNamed(xcb_connection_t* c, const QByteArray& name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

constexpr qsizetype kMaxTargetsBytes = 64 * 1024;

// The atoms a window's property holds, nothing when it has none.
std::optional<QByteArray> windowAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, std::uint32_t(kMaxTargetsBytes / 4)),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// One request to a selection's owner, and its answer awaited on our own connection.
struct Conversion {
    xcb_connection_t* c;
    xcb_window_t window;
    xcb_atom_t selection;
    xcb_atom_t property;
    xcb_atom_t incr;

    std::optional<QByteArray> convert(xcb_atom_t target, int format, qsizetype limit) const
    {
        if (target == XCB_ATOM_NONE)
            return std::nullopt;
        xcb_convert_selection(c, window, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kAnswerMilliseconds) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c), &std::free);
            if (!event) {
                if (xcb_connection_has_error(c))
                    return std::nullopt;
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&fd, 1, int(kAnswerMilliseconds - waited.elapsed()) + 1);
                continue;
            }
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor != window || notify->selection != selection || notify->target != target)
                continue;
            if (notify->property == XCB_ATOM_NONE)
                return std::nullopt;
            const std::uint32_t words = std::uint32_t((limit + 3) / 4);
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(
                    c, xcb_get_property(c, 1, window, notify->property, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr),
                &std::free);
            // Bytes in pieces (INCR) or past the limit are not taken: Qt's reading then stands.
            if (!reply || reply->type == incr || reply->bytes_after > 0 || reply->format != format)
                return std::nullopt;
            const int length = xcb_get_property_value_length(reply.get());
            if (length > limit)
                return std::nullopt;
            return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        }
        return std::nullopt;
    }
};

// Asks the selection's owner for the type on a connection of its own, so that Qt's handling of
// its own connection's events is not entered while the answer is awaited.
class X11ForeignTypeReader final : public ForeignTypeReader {
public:
    explicit X11ForeignTypeReader(xcb_connection_t* qt) : qt_(qt) {}

    std::optional<QByteArray> bytes(const QMimeData* data, const QString& type, qsizetype limit) override
    {
        // Only data the platform hands over comes from another program; a drag of this program's
        // own is its QMimeData as made, and asking our own windows would wait on ourselves.
        if (!data || !data->inherits("QInternalMimeData") || limit <= 0)
            return std::nullopt;
        QClipboard* clipboard = QGuiApplication::clipboard();
        QByteArray selection;
        if (clipboard && data == clipboard->mimeData(QClipboard::Clipboard))
            selection = clipboard->ownsClipboard() ? QByteArray() : QByteArrayLiteral("CLIPBOARD");
        else if (clipboard && data == clipboard->mimeData(QClipboard::Selection))
            selection = clipboard->ownsSelection() ? QByteArray() : QByteArrayLiteral("PRIMARY");
        else
            selection = QByteArrayLiteral("XdndSelection");
        if (selection.isEmpty())
            return std::nullopt;
        return ask(selection, type.toLatin1(), limit);
    }

private:
    std::optional<QByteArray> ask(const QByteArray& selectionName, const QByteArray& typeName, qsizetype limit)
    {
        int screen = 0;
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, &screen), &xcb_disconnect);
        if (!c || xcb_connection_has_error(c.get()))
            return std::nullopt;
        const xcb_setup_t* setup = xcb_get_setup(c.get());
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return std::nullopt;
        const xcb_atom_t selection = atomNamed(c.get(), selectionName);
        const xcb_atom_t target = atomNamed(c.get(), typeName);
        const xcb_atom_t property = atomNamed(c.get(), QByteArrayLiteral("TALLOMER_FOREIGN_TYPE"));
        const xcb_atom_t incr = atomNamed(c.get(), QByteArrayLiteral("INCR"));
        if (selection == XCB_ATOM_NONE || target == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
            return std::nullopt;

        // No owner, or one of our own windows: nothing to ask.
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), selection), nullptr), &std::free);
        if (!owner || owner->owner == XCB_WINDOW_NONE)
            return std::nullopt;
        const xcb_setup_t* ours = xcb_get_setup(qt_);
        if (ours && (owner->owner & ~ours->resource_id_mask) == ours->resource_id_base)
            return std::nullopt;

        const xcb_window_t window = xcb_generate_id(c.get());
        xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const Conversion conversion{c.get(), window, selection, property, incr};
        // Only a type the owner lists: some owners answer any type with what they hold. A drag's
        // source lists its types on its window when they are more than three, else in the
        // message that began the drag, which only Qt saw: the source is then trusted to refuse
        // a type it does not offer.
        std::optional<QByteArray> targets;
        bool trusted = false;
        if (selectionName == "XdndSelection") {
            targets = windowAtoms(c.get(), owner->owner, atomNamed(c.get(), QByteArrayLiteral("XdndTypeList")));
            trusted = !targets;
        } else {
            targets = conversion.convert(atomNamed(c.get(), QByteArrayLiteral("TARGETS")), 32, kMaxTargetsBytes);
        }
        bool listed = trusted;
        if (targets)
            for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= targets->size(); at += sizeof(xcb_atom_t)) {
                xcb_atom_t offered = 0;
                std::memcpy(&offered, targets->constData() + at, sizeof offered);
                listed = listed || offered == target;
            }
        std::optional<QByteArray> out;
        if (listed)
            out = conversion.convert(target, 8, limit);
        if (listed && !out && !trusted)
            logFormat("ForeignTypes: the owner of %s gave no %s", selectionName.constData(), typeName.constData());
        xcb_destroy_window(c.get(), window);
        xcb_flush(c.get());
        return out;
    }

    xcb_connection_t* qt_;
};
#endif

} // namespace

ForeignTypeReader* setForeignTypeReader(ForeignTypeReader* reader)
{
    ForeignTypeReader* before = installed();
    installed() = reader;
    return before;
}

ForeignTypeReader* foreignTypeReader() { return installed(); }

void installX11ForeignTypeReader()
{
#if QT_CONFIG(xcb)
    static std::unique_ptr<X11ForeignTypeReader> reader;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (reader || !app)
        return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    reader = std::make_unique<X11ForeignTypeReader>(x11->connection());
    setForeignTypeReader(reader.get());
#endif
}

} // namespace tallomer
