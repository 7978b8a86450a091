#pragma once
// The list of 提取网址: a small window of its own beside the document window, so that the list
// stays readable while the user goes on working. Its entries can be selected and copied.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class UrlListWindow : public QDialog {
    Q_OBJECT
public:
    explicit UrlListWindow(QWidget* parent = nullptr);

    // Shows the references (in text order, repeats included) and the count "网址数：N".
    void 显示网址(const QStringList& references, const QString& source);

    QListWidget* 列表() const { return list_; }
    QLabel* 数目() const { return count_; }
    // The selected entries, one per line (all of them when nothing is selected).
    QString 选中文本() const;
    void 复制();

protected:
    // Ctrl+C in the list copies every selected entry, not only the current one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* copy_ = nullptr;
};
