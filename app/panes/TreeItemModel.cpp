/*
 * Keeps every item as a Node in a deque, addressed by its position, with its text in a shared text
 * block and its children as a list of positions; m_TopLevel lists the root's children. A handle is
 * the item's serial number (m_nFirstSerial plus its position) with kHandleTag set, so NodeOf
 * rejects untagged values and serials from before the last Clear. A Qt index carries the node's
 * position as its internal id and the node's stored row as its row. While held, every Qt-facing
 * method answers as for an empty tree, and HoldUpdates resets the model around each change of the
 * flag.
 */
#include "TreeItemModel.h"

namespace {
// Handles carry a bit no user-space address has, so that no handle can equal TVI_ROOT or any
// other pointer.
constexpr std::uint64_t kHandleTag = std::uint64_t{1} << 62;
}  // namespace

CTreeItemModel::CTreeItemModel(QObject* parent) : QAbstractItemModel(parent) {}

// Example: with m_nFirstSerial 1 and three nodes, serials 1 to 3 map to nodes 0 to 2. After Clear,
// m_nFirstSerial is 5, so a kept handle of serial 2 falls below it and yields -1.
int CTreeItemModel::NodeOf(HTREEITEM item) const {
    const auto value = reinterpret_cast<std::uintptr_t>(item);
    if ((value & kHandleTag) == 0) return -1;
    const std::uint64_t serial = value & ~kHandleTag;
    if (serial < m_nFirstSerial || serial - m_nFirstSerial >= m_Nodes.size()) return -1;
    return static_cast<int>(serial - m_nFirstSerial);
}

HTREEITEM CTreeItemModel::HandleOfNode(int node) const {
    // The root's -1 maps to null, so Parent of a top-level item is null.
    if (node < 0) return nullptr;
    return reinterpret_cast<HTREEITEM>(
        static_cast<std::uintptr_t>((m_nFirstSerial + node) | kHandleTag));
}

QString CTreeItemModel::TextOf(const Node& node) const {
    const std::u16string_view text = m_Texts.At(node.text);
    // Builds the QString from the kept UTF-16 code units; QChar and char16_t are both 16-bit
    // units.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

const std::vector<int>& CTreeItemModel::ChildrenOf(int node) const {
    return node < 0 ? m_TopLevel : m_Nodes[node].children;
}

HTREEITEM CTreeItemModel::Insert(std::u16string_view text, int image, int selectedImage,
                                 HTREEITEM parent) {
    int parentNode = -1;
    // Null and TVI_ROOT both mean the top level. Any other handle must be live, or nothing is
    // inserted.
    if (parent != TVI_ROOT && parent != nullptr) {
        parentNode = NodeOf(parent);
        if (parentNode < 0) return nullptr;
    }
    const std::vector<int>& siblings = ChildrenOf(parentNode);
    // A new item always goes last among its siblings, so its row is the current child count, and
    // its node is the next deque slot.
    const int row = static_cast<int>(siblings.size());
    const int node = static_cast<int>(m_Nodes.size());
    // While held, the view sees an empty model, so no insert signals are sent; the reset on
    // release shows everything at once.
    if (!m_bHeld) {
        const QModelIndex parentIndex =
            parentNode < 0 ? QModelIndex() : createIndex(m_Nodes[parentNode].row, 0, parentNode);
        beginInsertRows(parentIndex, row, row);
    }
    Node added;
    added.text = m_Texts.Keep(text);
    added.parent = parentNode;
    added.row = row;
    added.image = static_cast<short>(image);
    added.selectedImage = static_cast<short>(selectedImage);
    m_Nodes.push_back(std::move(added));
    (parentNode < 0 ? m_TopLevel : m_Nodes[parentNode].children).push_back(node);
    if (!m_bHeld) endInsertRows();
    return HandleOfNode(node);
}

void CTreeItemModel::Clear() {
    beginResetModel();
    // Moves past every serial handed out, plus one more, so no earlier handle can map to a new
    // node, even after clearing an empty tree.
    m_nFirstSerial += m_Nodes.size() + 1;
    m_Nodes.clear();
    m_Nodes.shrink_to_fit();
    m_Texts.Clear();
    m_TopLevel.clear();
    endResetModel();
}

void CTreeItemModel::HoldUpdates(bool hold) {
    // An unchanged flag causes no reset, so repeated calls leave the views alone.
    if (hold == m_bHeld) return;
    beginResetModel();
    m_bHeld = hold;
    endResetModel();
}

QModelIndex CTreeItemModel::IndexOf(HTREEITEM item) const {
    const int node = NodeOf(item);
    // Held or stale gives an invalid index, which SetChecked uses to skip its signal.
    if (node < 0 || m_bHeld) return {};
    return createIndex(m_Nodes[node].row, 0, node);
}

HTREEITEM CTreeItemModel::HandleOf(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    return HandleOfNode(static_cast<int>(index.internalId()));
}

QString CTreeItemModel::Text(HTREEITEM item) const {
    const int node = NodeOf(item);
    return node < 0 ? QString() : TextOf(m_Nodes[node]);
}

bool CTreeItemModel::TextIs(HTREEITEM item, std::u16string_view text) const {
    const int node = NodeOf(item);
    const QStringView wanted(text.data(), static_cast<qsizetype>(text.size()));
    // No item matches only empty text.
    if (node < 0) return wanted.isEmpty();
    const std::u16string_view kept = m_Texts.At(m_Nodes[node].text);
    return QStringView(kept.data(), static_cast<qsizetype>(kept.size())) == wanted;
}

std::uintptr_t CTreeItemModel::Data(HTREEITEM item) const {
    const int node = NodeOf(item);
    return node < 0 ? 0 : m_Nodes[node].data;
}

bool CTreeItemModel::SetData(HTREEITEM item, std::uintptr_t data) {
    const int node = NodeOf(item);
    if (node < 0) return false;
    m_Nodes[node].data = data;
    return true;
}

HTREEITEM CTreeItemModel::FirstChild(HTREEITEM item) const {
    int node = -1;
    // Only TVI_ROOT asks for the first top-level item. A null handle fails NodeOf and yields null,
    // unlike in Insert.
    if (item != TVI_ROOT) {
        node = NodeOf(item);
        if (node < 0) return nullptr;
    }
    const std::vector<int>& children = ChildrenOf(node);
    return children.empty() ? nullptr : HandleOfNode(children.front());
}

HTREEITEM CTreeItemModel::NextSibling(HTREEITEM item) const {
    const int node = NodeOf(item);
    if (node < 0) return nullptr;
    const std::vector<int>& siblings = ChildrenOf(m_Nodes[node].parent);
    // Items are only appended, and only removed all at once, so a node's stored row stays its
    // position among its siblings.
    const std::size_t next = static_cast<std::size_t>(m_Nodes[node].row) + 1;
    return next < siblings.size() ? HandleOfNode(siblings[next]) : nullptr;
}

HTREEITEM CTreeItemModel::Parent(HTREEITEM item) const {
    const int node = NodeOf(item);
    return node < 0 ? nullptr : HandleOfNode(m_Nodes[node].parent);
}

bool CTreeItemModel::IsChecked(HTREEITEM item) const {
    const int node = NodeOf(item);
    return node >= 0 && m_Nodes[node].checked;
}

void CTreeItemModel::SetChecked(HTREEITEM item, bool checked) {
    // The index is taken first. It is invalid while held or for a stale handle, and then the state
    // changes without a signal.
    const QModelIndex index = IndexOf(item);
    const int node = NodeOf(item);
    if (node < 0) return;
    m_Nodes[node].checked = checked;
    if (index.isValid()) emit dataChanged(index, index, {Qt::CheckStateRole});
}

void CTreeItemModel::SetDescendantsCheckOf(int node, bool checked) {
    // Recursion goes as deep as the subtree, and leaves skip the call. The starting node itself is
    // never touched.
    for (const int child : m_Nodes[node].children) {
        if (!m_Nodes[child].children.empty()) SetDescendantsCheckOf(child, checked);
        m_Nodes[child].checked = checked;
    }
}

void CTreeItemModel::SetDescendantsCheck(HTREEITEM item, bool checked) {
    const int node = NodeOf(item);
    if (node < 0) return;
    SetDescendantsCheckOf(node, checked);
    // A single layoutChanged replaces one dataChanged per descendant, so the view repaints once.
    if (!m_bHeld) emit layoutChanged();
}

void CTreeItemModel::SetExpandedFlag(HTREEITEM item, bool expanded) {
    const int node = NodeOf(item);
    if (node >= 0) m_Nodes[node].expanded = expanded;
}

std::vector<HTREEITEM> CTreeItemModel::ExpandedItems() const {
    std::vector<HTREEITEM> items;
    for (std::size_t node = 0; node < m_Nodes.size(); ++node)
        if (m_Nodes[node].expanded) items.push_back(HandleOfNode(static_cast<int>(node)));
    return items;
}

QModelIndex CTreeItemModel::index(int row, int column, const QModelIndex& parent) const {
    // Gives no indexes while held, and only column 0 exists.
    if (m_bHeld || column != 0 || row < 0) return {};
    const int parentNode = parent.isValid() ? static_cast<int>(parent.internalId()) : -1;
    const std::vector<int>& children = ChildrenOf(parentNode);
    if (static_cast<std::size_t>(row) >= children.size()) return {};
    return createIndex(row, 0, children[row]);
}

QModelIndex CTreeItemModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || m_bHeld) return {};
    // The internal id is the node position that createIndex was given.
    const int parentNode = m_Nodes[child.internalId()].parent;
    if (parentNode < 0) return {};
    return createIndex(m_Nodes[parentNode].row, 0, parentNode);
}

int CTreeItemModel::rowCount(const QModelIndex& parent) const {
    if (m_bHeld) return 0;
    const int node = parent.isValid() ? static_cast<int>(parent.internalId()) : -1;
    return static_cast<int>(ChildrenOf(node).size());
}

int CTreeItemModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CTreeItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || m_bHeld) return {};
    const Node& node = m_Nodes[index.internalId()];
    switch (role) {
        case Qt::DisplayRole:
            return TextOf(node);
        case Qt::DecorationRole:
            return m_Images.Icon(node.image, node.selectedImage);
        case Qt::CheckStateRole:
            return node.checked ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
    }
}

bool CTreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the check state is editable here; the text is never set through the view.
    if (!index.isValid() || m_bHeld || role != Qt::CheckStateRole) return false;
    // The view ticks through here whether the mouse or the keyboard (Space) did it: the subtree
    // takes the item's new state either way, so that the same tick saves the same documents.
    const int node = static_cast<int>(index.internalId());
    // Anything other than Qt::Checked, such as partially checked, counts as unchecked.
    const bool checked = value.toInt() == Qt::Checked;
    m_Nodes[node].checked = checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The subtree pass runs only for items with children, and it sends its own single
    // layoutChanged.
    if (!m_Nodes[node].children.empty()) SetDescendantsCheck(HandleOfNode(node), checked);
    return true;
}

Qt::ItemFlags CTreeItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid item is enabled, selectable and checkable, but not editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}
