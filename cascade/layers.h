#pragma once
// Cascade layers: the order in which a document's layers stand, as CSS Cascading 5 orders them.
// A layer is known from where it is first named (an @layer statement, an @layer block, an
// @import with layer()); a layer's sublayers stand before the layer's own rules; the rules in
// no layer stand after every layer. Normal declarations of a later layer win over an earlier
// one's; !important declarations the other way round.
#include <QString>
#include <QStringList>

#include <vector>

namespace cascade {

class LayerOrder {
public:
    LayerOrder();  // the unlayered styles alone

    // The layer of the given path of names below a parent (0: the top), made when it is named
    // for the first time. An empty name is an anonymous layer: a new one every time.
    int layer(int parent, const QStringList& path);
    int layer(int parent, const QString& dottedName);

    // The rank of a layer in the cascade: higher wins for normal declarations. The unlayered
    // styles (0) have the highest rank.
    int rank(int layer) const;
    // "base.reset" ("(匿名)" for an anonymous layer); empty for the unlayered styles.
    QString name(int layer) const;
    int count() const { return int(nodes_.size()); }

private:
    struct Node {
        QString name;   // its own name; empty for an anonymous layer
        int parent = -1;
        std::vector<int> children;  // in the order they were first named
    };
    void computeRanks() const;

    std::vector<Node> nodes_;
    mutable std::vector<int> ranks_;
    mutable bool ranked_ = false;
};

}  // namespace cascade
