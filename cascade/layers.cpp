/*
 * Keeps the layers as a tree in one growing vector, where a layer's number is its index and 0
 * stands for the unlayered styles. Naming a layer walks down from a parent and adds the nodes it
 * lacks, which marks the ranks stale. The next rank query numbers the whole tree again, so ranks
 * can change as layers are added while layer numbers stay fixed.
 */
#include "cascade/layers.h"

namespace cascade {

LayerOrder::LayerOrder()
{
    nodes_.push_back(Node{});
}

int LayerOrder::layer(int parent, const QStringList& path)
{
    int at = parent;
    for (const QString& part : path) {
        int found = -1;
        if (!part.isEmpty()) {
            for (const int child : nodes_[std::size_t(at)].children) {
                if (nodes_[std::size_t(child)].name == part) {
                    found = child;
                    break;
                }
            }
        }
        if (found < 0) {
            found = int(nodes_.size());
            nodes_.push_back(Node{part, at, {}});
            nodes_[std::size_t(at)].children.push_back(found);
            ranked_ = false;
        }
        at = found;
    }
    return at;
}

int LayerOrder::layer(int parent, const QString& dottedName)
{
    const QString trimmed = dottedName.trimmed();
    // A blank name becomes a path of one empty part, which makes a new anonymous layer; an empty
    // path would give back the parent.
    if (trimmed.isEmpty())
        return layer(parent, QStringList{QString()});
    QStringList parts = trimmed.split(u'.');
    for (QString& part : parts)
        part = part.trimmed();
    return layer(parent, parts);
}

void LayerOrder::computeRanks() const
{
    // Post-order: a layer's sublayers before the layer itself; the top (unlayered) last.
    ranks_.assign(nodes_.size(), 0);
    // Naming "a.b" and then "c" at the top ranks b 0, a 1, c 2 and the unlayered styles 3.
    int next = 0;
    struct Step {
        int node;
        std::size_t child;
    };
    std::vector<Step> stack{{0, 0}};
    while (!stack.empty()) {
        Step& step = stack.back();
        const Node& node = nodes_[std::size_t(step.node)];
        if (step.child < node.children.size()) {
            // The child index advances before the push, since push_back may move the stack and
            // leave step dangling.
            const int child = node.children[step.child++];
            stack.push_back({child, 0});
        } else {
            ranks_[std::size_t(step.node)] = next++;
            stack.pop_back();
        }
    }
    ranked_ = true;
}

int LayerOrder::rank(int layer) const
{
    if (!ranked_)
        computeRanks();
    return layer >= 0 && std::size_t(layer) < ranks_.size() ? ranks_[std::size_t(layer)] : 0;
}

QString LayerOrder::name(int layer) const
{
    QStringList parts;
    for (int at = layer; at > 0; at = nodes_[std::size_t(at)].parent) {
        const QString& own = nodes_[std::size_t(at)].name;
        parts.prepend(own.isEmpty() ? QStringLiteral("(匿名)") : own);
    }
    return parts.join(u'.');
}

}  // namespace cascade
