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
        xcb_convert_selection(c.get(), window, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(c.get());

        std::optional<QByteArray> out;
        QElapsedTimer waited;
        waited.start();
        bool answered = false;
        while (!answered && waited.elapsed() < kAnswerMilliseconds) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c.get()), &std::free);
            if (!event) {
                if (xcb_connection_has_error(c.get()))
                    break;
                pollfd fd{xcb_get_file_descriptor(c.get()), POLLIN, 0};
                ::poll(&fd, 1, int(kAnswerMilliseconds - waited.elapsed()) + 1);
                continue;
            }
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor != window || notify->selection != selection)
                continue;
            answered = true;
            if (notify->property == XCB_ATOM_NONE)
                break;
            const std::uint32_t words = std::uint32_t((limit + 3) / 4);
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(c.get(),
                                       xcb_get_property(c.get(), 1, window, notify->property, XCB_GET_PROPERTY_TYPE_ANY,
                                                        0, words),
                                       nullptr),
                &std::free);
            // Bytes in pieces (INCR) or past the limit are not taken: Qt's reading then stands.
            if (!reply || reply->type == incr || reply->bytes_after > 0 || reply->format != 8)
                break;
            const int length = xcb_get_property_value_length(reply.get());
            if (length > limit)
                break;
            out = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        }
        if (!answered)
            logFormat("ForeignTypes: the owner of %s did not answer for %s in time", selectionName.constData(),
                      typeName.constData());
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
