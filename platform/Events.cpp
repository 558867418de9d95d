/*
 * Turns Qt input events into the program's own key and pointer values. A key event becomes a
 * KeyInfo of modifier flags, typed characters, repeat and a virtual key code. That code comes from
 * the hardware scan code when the platform is xcb or Wayland, and from the Qt key otherwise. The
 * kTouches table links virtual key codes and evdev codes in both directions. The mouse,
 * context-menu, wheel and gesture helpers answer click counts, button clashes during a drag, wheel
 * steps, and copies of events moved to another position.
 */
#include "platform/Events.h"

#include <QGraphicsSceneWheelEvent>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <linux/input-event-codes.h>

namespace tallomer::events {

namespace {

// Scan codes are trusted only from the platforms that report the keyboard's own.
bool siScanCodesFiables()
{
    // The platform name is read once, at the first call, and the answer is kept for the rest of
    // the process.
    static const bool fiables = [] {
        const QString p = QGuiApplication::platformName();
        return p == QLatin1String("xcb") || p.startsWith(QLatin1String("wayland"));
    }();
    return fiables;
}

// Answers 0 for every key that is not an arrow, so callers can use it as a test; keyInfo uses it
// to give arrows kNumericPadFlag.
char16_t flecheDe(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return kUpArrowCharacter;
    case Qt::Key_Down:
        return kDownArrowCharacter;
    case Qt::Key_Left:
        return kLeftArrowCharacter;
    case Qt::Key_Right:
        return kRightArrowCharacter;
    default:
        return 0;
    }
}

// Letters are built from the Qt key rather than from the event's text, so Ctrl+C still gives "c"
// ("C" with shift) while Qt's text would hold a control character. For example, Key_C is Key_A
// plus 2, which gives 'a' + 2 = 'c'. Keypad Enter gives 0x03, so it stays apart from Return's
// "\r".
QString caracteres(const QKeyEvent& e, bool shift)
{
    const int k = e.key();
    if (const char16_t f = flecheDe(k))
        return QString(QChar(f));
    switch (k) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Enter:
        return QString(QChar(0x03));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QString(QChar(0x7F));
    case Qt::Key_Delete:
        return QString(QChar(kForwardDeleteCharacter));
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        break;
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) {
        const QChar c(char16_t(u'a' + (k - Qt::Key_A)));
        return QString(shift ? c.toUpper() : c);
    }
    // What was typed, unless Ctrl, Alt or Meta changed it.
    const Qt::KeyboardModifiers autres = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(e.modifiers() & autres) && !e.text().isEmpty() && e.text().at(0).isPrint())
        return e.text();
    // As a last resort the Qt key is taken as a code point. Qt's named keys lie at 0x01000000 and
    // above, past 0x110000, so they give an empty string.
    if (const char32_t c = char32_t(k); k > 0 && k < 0x110000 && QChar::isPrint(c))
        return QString::fromUcs4(&c, 1);
    return {};
}

// Virtual key codes by the key's place, with the evdev key at that place on a PC keyboard. The
// key left of the 1 is the ISO section key (10) and the extra key beside the left Shift the grave
// key (50), as an ISO keyboard reports them.
struct PlaceDeTouche {
    int code;
    int evdev;
};

// clang-format off
constexpr PlaceDeTouche kTouches[] = {
    {0, KEY_A},           {1, KEY_S},          {2, KEY_D},         {3, KEY_F},          {4, KEY_H},
    {5, KEY_G},           {6, KEY_Z},          {7, KEY_X},         {8, KEY_C},          {9, KEY_V},
    {kKeySection, KEY_GRAVE}, {11, KEY_B},     {12, KEY_Q},        {13, KEY_W},         {14, KEY_E},
    {15, KEY_R},          {16, KEY_Y},         {17, KEY_T},        {kKeyOne, KEY_1},    {19, KEY_2},
    {20, KEY_3},          {21, KEY_4},         {22, KEY_6},        {23, KEY_5},         {24, KEY_EQUAL},
    {25, KEY_9},          {26, KEY_7},         {27, KEY_MINUS},    {28, KEY_8},         {29, KEY_0},
    {30, KEY_RIGHTBRACE}, {31, KEY_O},         {32, KEY_U},        {33, KEY_LEFTBRACE}, {34, KEY_I},
    {35, KEY_P},          {kKeyReturn, KEY_ENTER}, {37, KEY_L},    {38, KEY_J},         {39, KEY_APOSTROPHE},
    {40, KEY_K},          {41, KEY_SEMICOLON}, {kKeyBackslash, KEY_BACKSLASH}, {43, KEY_COMMA}, {44, KEY_SLASH},
    {45, KEY_N},          {46, KEY_M},         {47, KEY_DOT},      {kKeyTab, KEY_TAB},  {49, KEY_SPACE},
    {50, KEY_102ND},      {kKeyDelete, KEY_BACKSPACE}, {53, KEY_ESC}, {65, KEY_KPDOT},  {67, KEY_KPASTERISK},
    {69, KEY_KPPLUS},     {71, KEY_NUMLOCK},   {75, KEY_KPSLASH},  {kKeyKeypadEnter, KEY_KPENTER},
    {78, KEY_KPMINUS},    {81, KEY_KPEQUAL},   {82, KEY_KP0},      {83, KEY_KP1},       {84, KEY_KP2},
    {85, KEY_KP3},        {86, KEY_KP4},       {87, KEY_KP5},      {88, KEY_KP6},       {89, KEY_KP7},
    {91, KEY_KP8},        {92, KEY_KP9},       {96, KEY_F5},       {97, KEY_F6},        {98, KEY_F7},
    {99, KEY_F3},         {100, KEY_F8},       {101, KEY_F9},      {103, KEY_F11},      {109, KEY_F10},
    {111, KEY_F12},       {114, KEY_INSERT},   {115, KEY_HOME},    {116, KEY_PAGEUP},
    {kKeyForwardDelete, KEY_DELETE}, {118, KEY_F4}, {119, KEY_END}, {120, KEY_F2},      {121, KEY_PAGEDOWN},
    {122, KEY_F1},        {123, KEY_LEFT},     {124, KEY_RIGHT},   {125, KEY_DOWN},     {126, KEY_UP},
};
// clang-format on

} // namespace

std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers) { return keys::flagsFromModifiers(modifiers); }

// Walks the table and answers the first match, or -1 for a code that has no place.
int evdevKeyForKeyCode(int keyCode)
{
    for (const PlaceDeTouche& t : kTouches)
        if (t.code == keyCode)
            return t.evdev;
    return -1;
}

// The scan code is read as the evdev code plus 8, so 38 becomes evdev 30 (KEY_A) and then code 0.
// A code below 8, or one whose evdev key is not in the table, gives kKeyUnknown.
int keyCodeForScanCode(quint32 scanCode)
{
    if (scanCode < 8)
        return kKeyUnknown;
    for (const PlaceDeTouche& t : kTouches)
        if (quint32(t.evdev) == scanCode - 8)
            return t.code;
    return kKeyUnknown;
}

// Only the keys listed here get a code; every other key answers kKeyUnknown. A 1 flagged by
// KeypadModifier also answers unknown, because the keypad's 1 has its own place (83 in the table).
int keyCodeForQtKey(int qtKey, bool keypad)
{
    switch (qtKey) {
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
    case Qt::Key_section:
        return kKeySection;
    case Qt::Key_1:
    case Qt::Key_Exclam:
        return keypad ? kKeyUnknown : kKeyOne;
    case Qt::Key_Return:
        return kKeyReturn;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return kKeyBackslash;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return kKeyTab;
    case Qt::Key_Backspace:
        return kKeyDelete;
    case Qt::Key_Enter:
        return kKeyKeypadEnter;
    case Qt::Key_Delete:
        return kKeyForwardDelete;
    default:
        return kKeyUnknown;
    }
}

KeyInfo keyInfo(const QKeyEvent& e)
{
    KeyInfo info;
    const Qt::KeyboardModifiers m = e.modifiers();
    info.flags = modifierFlags(m);
    if (flecheDe(e.key()))
        info.flags |= keys::kNumericPadFlag;
    info.characters = caracteres(e, m.testFlag(Qt::ShiftModifier));
    info.repeat = e.isAutoRepeat();
    // A scan code of 8 or less would map to no key, so such events take the Qt key path instead.
    if (siScanCodesFiables() && e.nativeScanCode() > 8)
        info.keyCode = keyCodeForScanCode(e.nativeScanCode());
    else
        info.keyCode = keyCodeForQtKey(e.key(), m.testFlag(Qt::KeypadModifier));
    return info;
}

// Qt reports a double click as an event of its own, and every other event counts as one click, so
// a triple click reads as 1.
int clickCount(const QMouseEvent& event) { return event.type() == QEvent::MouseButtonDblClick ? 2 : 1; }

bool otherButtonDuringDrag(const QMouseEvent& event)
{
    const QEvent::Type t = event.type();
    // Only presses, double clicks and releases are passed on to the overload that compares the
    // event's button with those held.
    return (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::MouseButtonRelease) &&
           otherButtonDuringDrag(event.button(), event.buttons());
}

bool contextMenuDuringDrag(const QContextMenuEvent& event)
{
    // Reads the buttons held now from QGuiApplication, not from the event.
    return event.reason() == QContextMenuEvent::Mouse && (QGuiApplication::mouseButtons() & Qt::LeftButton);
}

// A pixel delta is used when there is one, 10 pixels making one step, so y = 25 gives 2.5.
// Otherwise the angle delta is used, 120 being one notch, so y = 240 gives 2.0.
WheelDeltas wheelDeltas(const QWheelEvent& event)
{
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull())
        return {pixels.x() / 10.0, pixels.y() / 10.0};
    const QPoint angle = event.angleDelta();
    return {angle.x() / 120.0, angle.y() / 120.0};
}

// 1 for a device that reports inverted (natural) scrolling, -1 otherwise.
float invertedFactor(const QWheelEvent& event) { return event.inverted() ? 1.0f : -1.0f; }

QWheelEvent wheelEventAt(const QWheelEvent& e, const QPointF& position)
{
    // Every field of the event is kept except the local position.
    return QWheelEvent(position, e.globalPosition(), e.pixelDelta(), e.angleDelta(), e.buttons(), e.modifiers(),
                       e.phase(), e.inverted(), e.source(), e.pointingDevice());
}

QWheelEvent wheelEventFromScene(const QGraphicsSceneWheelEvent& e, const QPointF& position)
{
    // A scene wheel event has a single delta and an orientation, so the delta is put on the
    // matching axis: 120 horizontal becomes (120, 0). Source and device are not passed, so the
    // constructor's defaults apply.
    const QPoint angle = e.orientation() == Qt::Horizontal ? QPoint(e.delta(), 0) : QPoint(0, e.delta());
    return QWheelEvent(position, e.screenPos(), e.pixelDelta(), angle, e.buttons(), e.modifiers(), e.phase(),
                       e.isInverted());
}

std::unique_ptr<QNativeGestureEvent> nativeGestureAt(const QNativeGestureEvent& e, const QPointF& position,
                                                     const QPointF& windowPosition)
{
    // The copy belongs to the caller through the unique_ptr; all its fields but the two positions
    // come from `e`.
    return std::make_unique<QNativeGestureEvent>(e.gestureType(), e.pointingDevice(), e.fingerCount(), position,
                                                 windowPosition, e.globalPosition(), e.value(), e.delta());
}

} // namespace tallomer::events
