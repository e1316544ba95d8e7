#include "Platform/ListBox.h"

#include "Platform/CodePage.h"
#include "Platform/ListItems.h"
#include "Platform/Screen.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

QHash<HWND, ListBox*>& Registry() {
    static QHash<HWND, ListBox*> registry;
    return registry;
}

HWND NextHandle() {
    static HWND next = 0;
    return ++next;
}

// Repaints of a changing list are held back this long, so that a caller that
// changes the list and yields at every step pays for at most ~60 repaints a
// second.
constexpr int kRefreshMs = 16;

// Reads a wParam index as the signed value the caller meant (-1 arrives as
// WPARAM(-1)); values outside 32 bits become an index no list has.
int32_t IndexOf(WPARAM wParam) {
    const auto value = static_cast<std::intptr_t>(wParam);
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// The start of text that can show within width pixels: no character is
// narrower than a pixel, so no more than width characters (of at most four
// bytes each) can, cut at a character boundary. Painting a huge item then
// costs what its visible part costs.
std::string_view VisiblePrefix(std::string_view text, int width) {
    const size_t most = (static_cast<size_t>(std::max(width, 0)) + 1) * 4;
    if (text.size() <= most) {
        return text;
    }
    size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

// Text as a tooltip shows it: at most a screenful, in lines broken only where
// a line would be wider than the screen, as plain text (markup shown as it is)
// that the tooltip does not wrap again.
QString ToolTipHtml(const QString& text, int screenWidth) {
    const QFont font = QToolTip::font();
    QString shown = Screen::Screenful(text, font);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Room for the tooltip's frame and margins.
        line.setLineWidth(std::max(100, screenWidth - 32));
        QString part = shown.mid(line.textStart(), line.textLength());
        if (part.endsWith(QChar::LineSeparator)) {
            part.chop(1);
        }
        lines << part.toHtmlEscaped();
    }
    layout.endLayout();
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

int16_t ButtonsOf(Qt::MouseButtons buttons) {
    int16_t result = 0;
    if (buttons & Qt::LeftButton) {
        result |= 1;
    }
    if (buttons & Qt::RightButton) {
        result |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        result |= 4;
    }
    return result;
}

int16_t ShiftOf(Qt::KeyboardModifiers modifiers) {
    int16_t result = 0;
    if (modifiers & Qt::ShiftModifier) {
        result |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        result |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        result |= 4;
    }
    return result;
}

} // namespace

// What assistive technology sees of a list: a list whose value is the
// selected item's text.
class ListBoxAccessible : public QAccessibleWidget {
public:
    explicit ListBoxAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) {
            return QAccessibleWidget::text(t);
        }
        const ListItems& items = *static_cast<const ListBox*>(widget())->m_items;
        const int32_t selected = items.Selection();
        return selected < 0 ? QString() : FromCodePage(items.Text(selected));
    }
};

namespace {

QAccessibleInterface* AccessibleFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("ListBox") && object != nullptr && object->isWidgetType()) {
        return new ListBoxAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// Installs the accessibility factory of the list control, the first time only.
void InstallAccessibleFactoryOnce() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&AccessibleFactory);
        installed = true;
    }
}

} // namespace

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ListBox* box = ListBox::FromHandle(hWnd);
    if (box == nullptr) {
        return 0;
    }
    return box->HandleMessage(Msg, wParam, lParam);
}

ListBox::ListBox(QWidget* parent)
    : QAbstractScrollArea(parent), m_items(std::make_unique<ListItems>()), m_hWnd(NextHandle()) {
    Registry().insert(m_hWnd, this);
    InstallAccessibleFactoryOnce();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        UpdateScrollBars();
        viewport()->update();
    });
}

ListBox::~ListBox() {
    Registry().remove(m_hWnd);
}

ListBox* ListBox::FromHandle(HWND hWnd) {
    return Registry().value(hWnd, nullptr);
}

void ListBox::Clear() {
    m_items->Clear();
    ++m_changes;
    ScheduleRefresh();
}

void ListBox::ToolTipText(const QString& Text) {
    setToolTip(Text);
    if (m_tipShown && QToolTip::isVisible()) {
        ShowToolTip(m_tipPos);
    }
}

QWidget* ListBox::Parent() const {
    QWidget* parent = parentWidget();
    return parent != nullptr ? parent->window() : nullptr;
}

int ListBox::RowHeight() const {
    return std::max(1, fontMetrics().height());
}

int ListBox::FullRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

int32_t ListBox::TopIndex() const {
    const int32_t count = m_items->Count();
    return std::clamp(verticalScrollBar()->value(), 0, std::max(0, count - 1));
}

LRESULT ListBox::HandleMessage(UINT Msg, WPARAM wParam, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (Msg) {
    case LB_GETCOUNT:
        return m_items->Count();
    case LB_GETCURSEL:
        return m_items->Selection();
    case LB_SETCURSEL: {
        const int32_t index = IndexOf(wParam);
        if (index == -1) {
            SetSelection(-1);
            return LB_ERR;
        }
        if (!m_items->IsValid(index)) {
            return LB_ERR;
        }
        SetSelection(index);
        return index;
    }
    case LB_GETTEXTLEN: {
        const int32_t index = IndexOf(wParam);
        if (!m_items->IsValid(index)) {
            return LB_ERR;
        }
        return static_cast<LRESULT>(m_items->Text(index).size());
    }
    case LB_GETTEXT: {
        const int32_t index = IndexOf(wParam);
        if (!m_items->IsValid(index) || lParam == 0) {
            return LB_ERR;
        }
        const std::string_view item = m_items->Text(index);
        char* buffer = reinterpret_cast<char*>(lParam);
        std::memcpy(buffer, item.data(), item.size());
        buffer[item.size()] = '\0';
        return static_cast<LRESULT>(item.size());
    }
    case LB_FINDSTRINGEXACT:
        if (lParam == 0) {
            return LB_ERR;
        }
        return m_items->FindExact(IndexOf(wParam), std::string_view(text));
    case LB_INSERTSTRING: {
        if (lParam == 0) {
            return LB_ERR;
        }
        const std::string_view value(text);
        if (value.size() > ListItems::kMaxText) {
            return LB_ERRSPACE;
        }
        int32_t position = IndexOf(wParam);
        if (position == -1) {
            position = m_items->Count();
        }
        if (!m_items->Insert(position, value)) {
            return LB_ERR;
        }
        ++m_changes;
        ScheduleRefresh();
        return position;
    }
    case LB_DELETESTRING:
        if (!m_items->Remove(IndexOf(wParam))) {
            return LB_ERR;
        }
        ++m_changes;
        ScheduleRefresh();
        return m_items->Count();
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(lParam);
    case LB_SETHORIZONTALEXTENT: {
        const auto extent = static_cast<std::intptr_t>(wParam);
        m_extent = static_cast<int>(std::clamp<std::intptr_t>(extent, 0, 1 << 24));
        UpdateScrollBars();
        viewport()->update();
        return 0;
    }
    case LB_GETHORIZONTALEXTENT:
        return m_extent;
    case LB_GETITEMHEIGHT:
        return RowHeight();
    default:
        return 0;
    }
}

LRESULT ListBox::ItemFromPoint(LPARAM lParam) const {
    const auto x = static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
    const auto y = static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
    const int32_t count = m_items->Count();
    const bool inside = x >= 0 && y >= 0 && x < viewport()->width() && y < viewport()->height();
    int64_t nearest =
        static_cast<int64_t>(TopIndex()) + std::max(0, static_cast<int>(y)) / RowHeight();
    nearest = std::clamp<int64_t>(nearest, 0, std::max(0, count - 1));
    if (inside) {
        return static_cast<LRESULT>(nearest);
    }
    if (count > 0x10000) {
        return count;
    }
    return 0x10000 | static_cast<LRESULT>(nearest & 0xFFFF);
}

void ListBox::SetSelection(int32_t index) {
    m_items->Select(index);
    ++m_changes;
    if (index >= 0) {
        EnsureVisible(index);
    }
    ScheduleRefresh();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ListBox::EnsureVisible(int32_t index) {
    UpdateScrollBars();
    const int top = TopIndex();
    const int rows = FullRows();
    if (index < top) {
        verticalScrollBar()->setValue(index);
    } else if (index >= top + rows) {
        verticalScrollBar()->setValue(index - rows + 1);
    }
}

void ListBox::UpdateScrollBars() {
    const int rows = FullRows();
    verticalScrollBar()->setRange(0, std::max(0, m_items->Count() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, m_extent - width));
    horizontalScrollBar()->setPageStep(std::max(1, width));
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
}

void ListBox::ScheduleRefresh() {
    if (!m_refresh.isActive()) {
        m_refresh.start();
    }
}

void ListBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int rowHeight = RowHeight();
    const int rows = viewport()->height() / rowHeight + 1;
    const int32_t selected = m_items->Selection();
    const int top = TopIndex();
    const int left = 2 - horizontalScrollBar()->value();
    const int ascent = fontMetrics().ascent();
    const QPalette& pal = palette();
    const int visibleWidth = horizontalScrollBar()->value() + viewport()->width();
    m_items->Visit(top, rows, [&](int32_t index, std::string_view text) {
        const int y = (index - top) * rowHeight;
        const QRect row(0, y, viewport()->width(), rowHeight);
        const bool isSelected = index == selected;
        if (isSelected) {
            painter.fillRect(row, pal.brush(QPalette::Highlight));
            painter.setPen(pal.color(QPalette::HighlightedText));
        } else {
            painter.setPen(pal.color(QPalette::Text));
        }
        painter.drawText(QPoint(left, y + ascent), FromCodePage(VisiblePrefix(text, visibleWidth)));
        if (isSelected && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = row;
            option.backgroundColor = pal.color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    });
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ListBox::scrollContentsBy(int, int) {
    viewport()->update();
}

void ListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBars();
    }
}

void ListBox::EmitMouse(void (ListBox::*signal)(int16_t, int16_t, float, float), int16_t button,
                        QMouseEvent* event) {
    const QPointF pos = event->position();
    const float x = static_cast<float>(pos.x() * Screen::TwipsPerPixelX());
    const float y = static_cast<float>(pos.y() * Screen::TwipsPerPixelY());
    (this->*signal)(button, ShiftOf(event->modifiers()), x, y);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int y = static_cast<int>(event->position().y());
        const int64_t index = static_cast<int64_t>(TopIndex()) + y / RowHeight();
        if (y >= 0 && index < m_items->Count()) {
            SetSelection(static_cast<int32_t>(index));
        }
    }
    EmitMouse(&ListBox::MouseDown, ButtonsOf(event->button()), event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_tipShown) {
        m_tipPos = event->globalPosition().toPoint();
    }
    EmitMouse(&ListBox::MouseMove, ButtonsOf(event->buttons()), event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    EmitMouse(&ListBox::MouseUp, ButtonsOf(event->button()), event);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const int32_t count = m_items->Count();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int32_t current = m_items->Selection();
    int64_t target = current;
    switch (event->key()) {
    case Qt::Key_Up:
        target = current < 0 ? 0 : current - 1;
        break;
    case Qt::Key_Down:
        target = current < 0 ? 0 : static_cast<int64_t>(current) + 1;
        break;
    case Qt::Key_PageUp:
        target = static_cast<int64_t>(std::max(current, 0)) - (FullRows() - 1);
        break;
    case Qt::Key_PageDown:
        target = static_cast<int64_t>(std::max(current, 0)) + (FullRows() - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    SetSelection(static_cast<int32_t>(std::clamp<int64_t>(target, 0, count - 1)));
    event->accept();
}

bool ListBox::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        m_tipPos = static_cast<QHelpEvent*>(event)->globalPos();
        ShowToolTip(m_tipPos);
        return true;
    case QEvent::Leave:
    case QEvent::Hide:
        m_tipShown = false;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ListBox::ShowToolTip(const QPoint& globalPos) {
    const QString text = toolTip();
    if (text.isEmpty()) {
        QToolTip::hideText();
        m_tipShown = false;
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const int screenWidth = screen != nullptr ? screen->geometry().width() : 1920;
    QToolTip::showText(globalPos, ToolTipHtml(text, screenWidth), this);
    m_tipShown = true;
}
