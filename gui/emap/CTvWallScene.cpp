/*
 * Keeps the decoder windows of a scheme and the rectangles on the wall in step. loadScheme, or a
 * drop from the decoder tree, makes items through addItemFor; each item points to its window entry
 * and writes the new edges there when a mouse drag ends. During the drag only a dotted band moves.
 * The scene finds items by decoder id, passes on their click signals and recolours them as devices
 * come and go. The scheme is borrowed, so the wall has to be emptied or given another scheme
 * before it is deleted.
 */
#include "CTvWallScene.h"

#include "CDecoderSchemeFile.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "FontFit.h"
#include "Skin.h"

#include <QCursor>
#include <QDataStream>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPointer>

#include <cmath>

const char* QTVWallScene::kItemMime = "application/x-qabstractitemmodeldatalist";

// ---------------------------------------------------------------- EResizeFocus

EResizeFocus::EResizeFocus(int handleType, double size, QGraphicsItem* parent)
    : QGraphicsRectItem(0, 0, size, size, parent)
    , m_handleType(handleType)
    , m_size(size)
{
    setBrush(Qt::black);
    setPen(Qt::NoPen);
    setAcceptHoverEvents(true);
    hide();
}

void EResizeFocus::placeOnParent(double w, double h)
{
    // The handles sit one unit inside the inner rectangle. For a 100 x 80 item with size 6, the
    // columns are 7, 46 and 87 and the rows 7, 36 and 67, so type 1 (kx 2, ky 0) goes to (87, 7).
    // The mask with 7 keeps the index within both tables.
    const double s = m_size;
    const double midX = w / 2 - s / 2 - 1, midY = h / 2 - s / 2 - 1;
    const double leftX = s + 1, topY = s + 1, rightX = w - 2 * s - 1, bottomY = h - 2 * s - 1;
    static const int kx[8] = {1, 2, 2, 2, 1, 0, 0, 0};  // 0 left, 1 middle, 2 right
    static const int ky[8] = {0, 0, 1, 2, 2, 2, 1, 0};  // 0 top, 1 middle, 2 bottom
    const double xs[3] = {leftX, midX, rightX};
    const double ys[3] = {topY, midY, bottomY};
    setPos(xs[kx[m_handleType & 7]], ys[ky[m_handleType & 7]]);
}

Qt::CursorShape EResizeFocus::cursorOf(int t)
{
    switch (t) {
    case 0:
    case 4: return Qt::SizeVerCursor;
    case 1:
    case 5: return Qt::SizeBDiagCursor;
    case 2:
    case 6: return Qt::SizeHorCursor;
    default: return Qt::SizeFDiagCursor;
    }
}

void EResizeFocus::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(cursorOf(m_handleType));
    QGraphicsRectItem::hoverEnterEvent(event);
}

// ---------------------------------------------------------------- CDecoderItem

CDecoderItem::CDecoderItem(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    init();
}

CDecoderItem::CDecoderItem(const QString& name, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , m_name(name)
{
    init();
}

void CDecoderItem::init()
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    createHandles();
}

QRectF CDecoderItem::boundingRect() const { return QRectF(0, 0, m_width, m_height); }

QPainterPath CDecoderItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

QRectF CDecoderItem::innerRect() const
{
    const double s = m_handleSize;
    return QRectF(s, s, m_width - 2 * s, m_height - 2 * s);
}

void CDecoderItem::createHandles()
{
    if (!m_handles.isEmpty())
        return;
    for (int t = 0; t < 8; ++t)
        m_handles.append(new EResizeFocus(t, m_handleSize, this));
}

void CDecoderItem::setHandlesVisible(bool visible)
{
    for (EResizeFocus* h : m_handles) {
        h->placeOnParent(m_width, m_height);
        h->setVisible(visible);
    }
}

// The edges are inclusive: left 0 and right 99 make a width of 100. The window is kept by pointer
// and must live as long as the item uses it. The colour starts as online, so a setColor for the
// real state has to follow this call.
void CDecoderItem::setWindow(DecoderWnd* window)
{
    if (!window)
        return;
    m_window = window;
    m_name = window->name;
    m_color = OnlineColor;
    // Has to come before the size changes, or the scene would go on looking for the item by its
    // old bounds.
    prepareGeometryChange();
    m_width = window->right - window->left + 1;
    m_height = window->bottom - window->top + 1;
    setPos(window->left, window->top);
}

void CDecoderItem::setColor(QRgb color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

// Rounding lets 2000.4 or -0.4 count as still on the wall; the limits themselves are inside.
bool CDecoderItem::isOutsideWall(const QGraphicsRectItem* band)
{
    const QPolygonF corners = band->mapToScene(band->rect());
    for (const QPointF& c : corners) {
        const long x = std::lround(c.x()), y = std::lround(c.y());
        if (x < 0 || x > WallWidth || y < 0 || y > WallHeight)
            return true;
    }
    return false;
}

void CDecoderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double s = m_handleSize;
    const int si = int(s);
    const QRect inner(si, si, int(m_width - 2 * s), int(m_height - 2 * s));
    painter->fillRect(inner, QColor::fromRgba(m_color));
    painter->setPen(Qt::white);
    painter->drawRect(inner);
    // The name stays inside the box: wrapped at its blanks in a font up to a
    // quarter smaller; when a word is still too wide, broken where it must,
    // in a font small enough for the box's height.
    const QRectF room = QRectF(inner).adjusted(2, 2, -2, -2);
    const QStringList words = m_name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto fits = [&](const QFont& f, int flags) {
        const QFontMetricsF metrics(f);
        if (flags & Qt::TextWordWrap)   // the layout would break a wide word anywhere
            for (const QString& word : words)
                if (metrics.horizontalAdvance(word) > room.width())
                    return false;
        const QRectF needed = metrics.boundingRect(room, flags, m_name);
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    const QFont base = painter->font();
    const qreal smallest = smallestFontSize(base);
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Takes flags by reference, so the second shrink below tests with the anywhere wrapping set
    // just before it.
    const auto fitsNow = [&](const QFont& f) { return fits(f, flags); };
    QFont font = shrinkFontToFit(base, qMax(smallest, fontSize(base) * 0.75), fitsNow);
    if (!fits(font, flags)) {
        flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
        font = shrinkFontToFit(base, smallest, fitsNow);
    }
    painter->setFont(font);
    painter->drawText(room, flags, m_name);
    // Handle places and visibility are refreshed by painting, so a change of edit mode shows once
    // the item is repainted.
    setHandlesVisible(isSelected() && m_edit);
}

void CDecoderItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepted in every mode, so the release and double-click come here.
    event->accept();
    if (!m_edit || event->button() != Qt::LeftButton)
        return;
    // Looked up before the new band exists: as a later child it would lie over the handles and be
    // found instead. A handle of another item on top does not count.
    QGraphicsItem* top = scene() ? scene()->itemAt(event->scenePos(), QTransform()) : nullptr;
    if (top && top->type() == EResizeFocus::Type && top->parentItem() == this) {
        m_resize = 1;
        m_grabbed = static_cast<EResizeFocus*>(top);
    } else {
        m_resize = 0;
        // The base class does the selecting; it may ignore the event, hence the second accept.
        QGraphicsWidget::mousePressEvent(event);
        event->accept();
    }
    m_pressX = event->scenePos().x();
    m_pressY = event->scenePos().y();
    delete m_band;
    m_band = new QGraphicsRectItem(innerRect(), this);
    m_band->setPen(QPen(Qt::white, 0, Qt::DotLine));
}

void CDecoderItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The item never follows the mouse; only the band does.
    if (!m_edit || !(event->buttons() & Qt::LeftButton) || !m_band)
        return;
    const QRectF previous = m_band->rect();
    // A resize is measured from the press point and the item's unchanged inner rectangle, so steps
    // do not add up errors. For a 100 x 80 item that rectangle is (6, 6, 88, 68); dragging type 7
    // by (10, 5) gives (16, 11, 78, 63). A move instead adds the step since the last event and
    // takes the press point along.
    if (m_resize && m_grabbed) {
        const double dx = event->scenePos().x() - m_pressX, dy = event->scenePos().y() - m_pressY;
        const QRectF start = innerRect();
        double x = start.x(), y = start.y(), w = start.width(), h = start.height();
        const int t = m_grabbed->handleType();
        if (EResizeFocus::movesTop(t)) {
            y += dy;
            h -= dy;
        }
        if (EResizeFocus::movesBottom(t))
            h += dy;
        if (EResizeFocus::movesLeft(t)) {
            x += dx;
            w -= dx;
        }
        if (EResizeFocus::movesRight(t))
            w += dx;
        if (w < MinInner || h < MinInner)
            return;
        m_band->setRect(x, y, w, h);
    } else {
        const QPointF delta = event->scenePos() - QPointF(m_pressX, m_pressY);
        m_pressX = event->scenePos().x();
        m_pressY = event->scenePos().y();
        m_band->setRect(previous.translated(delta));
    }
    if (isOutsideWall(m_band))
        m_band->setRect(previous);
}

void CDecoderItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The receiver may remove this item: nothing of it is touched after.
        if (m_window)
            emit rightClicked(m_window->devID);
        return;
    }
    if (event->button() != Qt::LeftButton || !m_edit || !m_band)
        return;
    const double s = m_handleSize;
    const QRectF b = m_band->rect();
    // The band is in item coordinates and lacks the margin, which is taken off again to get the
    // item's origin. This has to happen before the band is deleted and the item moved. With the
    // item at (200, 100) and a band of (16, 11, 78, 63), the target is (210, 105) and the size 90
    // x 75.
    const QPointF target = mapToScene(QPointF(b.x() - s, b.y() - s));
    delete m_band;
    m_band = nullptr;
    if (m_resize) {
        const QRectF before = sceneBoundingRect();
        prepareGeometryChange();
        m_width = b.width() + 2 * s;
        m_height = b.height() + 2 * s;
        if (scene())
            scene()->update(before);
    }
    setPos(target);
    m_resize = 0;
    m_grabbed = nullptr;
    // The inverse of setWindow: in that example the inclusive edges become 210 to 299 and 105 to
    // 179. A click without movement writes the same edges back.
    if (m_window) {
        m_window->left = int(pos().x());
        m_window->top = int(pos().y());
        m_window->right = m_window->left + int(m_width) - 1;
        m_window->bottom = m_window->top + int(m_height) - 1;
    }
    update();
}

// The base handler calls the press handler again, so in edit mode a left double-click makes a new
// band, which the following release removes. The signal comes last; nothing of the item is used
// after it.
void CDecoderItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsWidget::mouseDoubleClickEvent(event);
    if (m_window)
        emit doubleClicked(m_window->devID);
}

void CDecoderItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(m_edit ? Qt::SizeAllCursor : Qt::ArrowCursor);
    QGraphicsWidget::hoverEnterEvent(event);
}

void CDecoderItem::dragEnterEvent(QGraphicsSceneDragDropEvent* event) { event->setAccepted(m_edit); }

void CDecoderItem::dropEvent(QGraphicsSceneDragDropEvent* event) { event->accept(); }

// ---------------------------------------------------------------- QTVWallScene

QTVWallScene::QTVWallScene(QObject* parent)
    : QGraphicsScene(parent)
{
    setBackgroundBrush(skinColor(TVWallSceneBack));
}

// Items in m_leaving are no longer in the scene, which therefore would not delete them. Those
// whose deferred deletion has already run are null here, and deleting null does nothing.
QTVWallScene::~QTVWallScene()
{
    clear();
    for (const QPointer<CDecoderItem>& item : std::as_const(m_leaving))
        delete item.data();
}

QRgb QTVWallScene::stateColor(long decoderId) const
{
    if (!m_online)
        return CDecoderItem::OnlineColor;
    return m_online(decoderId) ? CDecoderItem::OnlineColor : CDecoderItem::OfflineColor;
}

// The map holds one item per decoder, and insert would replace an earlier entry without deleting
// its item, so callers check m_items first.
CDecoderItem* QTVWallScene::addItemFor(DecoderWnd* window)
{
    auto* item = new CDecoderItem;
    item->setWindow(window);
    item->setColor(stateColor(window->devID));
    addItem(item);
    m_items.insert(window->devID, item);
    connect(item, &CDecoderItem::doubleClicked, this, &QTVWallScene::doubleClicked);
    connect(item, &CDecoderItem::rightClicked, this, &QTVWallScene::rightClicked);
    return item;
}

void QTVWallScene::loadScheme(DecoderPreProgram* scheme)
{
    if (!scheme)
        return;
    clear();
    m_scheme = scheme;
    for (DecoderWnd* w : scheme->windows) {
        // One item per decoder: a later window of the same decoder stays in
        // the scheme unseen until removeDecoder takes them all.
        if (w && !m_items.contains(w->devID))
            addItemFor(w);
    }
}

void QTVWallScene::forgetScheme()
{
    clear();
    m_scheme = nullptr;
}

// Hides the scene's own clear of the same name and deletes decoder items only; the scheme and its
// windows stay. The map is emptied before the deletes, so it holds no dangling pointers meanwhile.
void QTVWallScene::clear()
{
    const QList<CDecoderItem*> items = m_items.values();
    m_items.clear();
    qDeleteAll(items);
}

void QTVWallScene::setEditable(bool on)
{
    m_edit = on;
    for (CDecoderItem* item : std::as_const(m_items)) {
        item->setEditable(on);
        item->update();
    }
}

bool QTVWallScene::removeDecoder(long decoderId)
{
    CDecoderItem* item = m_items.take(decoderId);
    if (!item)
        return false;
    // The item may be inside its own mouse handler (its context menu): it
    // leaves the scene now and is deleted once that handler has returned.
    removeItem(item);
    item->deleteLater();
    m_leaving.removeAll(nullptr);
    m_leaving.append(item);
    if (m_scheme) {
        // Backwards, so removeAt does not shift entries still to be visited: with ids 5, 7, 5 and
        // decoder 5, index 2 goes, then 0, and 7 stays. The leaving item's window pointer is
        // invalid from here on.
        for (int i = m_scheme->windows.size() - 1; i >= 0; --i) {
            DecoderWnd* w = m_scheme->windows[i];
            if (w && w->devID == decoderId) {
                m_scheme->windows.removeAt(i);
                delete w;
            }
        }
    }
    return true;
}

void QTVWallScene::onDeviceDisconnect(long decoderId)
{
    if (CDecoderItem* item = m_items.value(decoderId))
        item->setColor(CDecoderItem::OfflineColor);
}

void QTVWallScene::onDeviceConnect(long decoderId)
{
    if (CDecoderItem* item = m_items.value(decoderId))
        item->setColor(CDecoderItem::OnlineColor);
}

// Each record is row, column and role map; the first two have to be read to reach the third.
// Reading stops at a damaged record and keeps those before it.
QList<QMap<int, QVariant>> QTVWallScene::decodeItems(const QMimeData* data)
{
    QList<QMap<int, QVariant>> out;
    if (!data || !data->hasFormat(QLatin1String(kItemMime)))
        return out;
    QByteArray bytes = data->data(QLatin1String(kItemMime));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        int row = 0, column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            break;
        out.append(roles);
    }
    return out;
}

// The last row alone decides whether moves are accepted; dropEvent tests the rows one by one. The
// base call comes first, so that its own verdict does not override the one made here.
void QTVWallScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsScene::dragEnterEvent(event);
    m_dragAccepted = false;
    if (event->mimeData() && event->mimeData()->hasFormat(QLatin1String(kItemMime))) {
        const QList<QMap<int, QVariant>> items = decodeItems(event->mimeData());
        m_dragAccepted = !items.isEmpty() && items.last().value(RoleDeviceType).toInt() == 3;
        event->accept();
    }
}

void QTVWallScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (m_dragAccepted)
        event->accept();
    else
        QGraphicsScene::dragMoveEvent(event);
}

void QTVWallScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!m_edit) {
        FancyMessageBox::showMessage(tr("Not Edit Status!"));
        return;
    }
    const QMimeData* data = event->mimeData();
    if (!m_scheme || !data || !data->hasFormat(QLatin1String(kItemMime)))
        return;
    const QList<QMap<int, QVariant>> items = decodeItems(data);
    // The dragged rows stay in their tree: the drop takes no action.
    auto acceptWithoutAction = [event] {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    };
    if (items.isEmpty()) {
        acceptWithoutAction();
        QGraphicsScene::dropEvent(event);
        return;
    }
    for (const QMap<int, QVariant>& roles : items) {
        if (roles.value(RoleDeviceType).toInt() != 3) {
            event->ignore();
            QGraphicsScene::dropEvent(event);
            return;
        }
        const long id = roles.value(RoleId).toLongLong();
        // A decoder already on the wall is refused, which keeps m_items to one item per id, and so
        // is a row from another tree.
        if (m_items.contains(id) || roles.value(RoleOrigin).toInt() != ModelDecoderTree) {
            event->ignore();
            return;
        }
        auto* w = new DecoderWnd;
        w->devID = int(id);
        w->name = roles.value(RoleName).toString();
        // The drop point becomes the top-left corner. With inclusive edges, a drop at (300, 200)
        // gives 300 to 399 and 200 to 279, an item of 100 x 80.
        w->left = int(event->scenePos().x());
        w->top = int(event->scenePos().y());
        w->right = w->left + 100 - 1;
        w->bottom = w->top + 80 - 1;
        m_scheme->windows.append(w);
        CDecoderItem* item = addItemFor(w);
        // New items start locked; a drop gets this far only in edit mode.
        item->setEditable(true);
    }
    acceptWithoutAction();
    QGraphicsScene::dropEvent(event);
}
