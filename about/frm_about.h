#pragma once
// The about box: the embossed title, the version, the maker's contact lines with their links,
// and the system-information button.
#include <QColor>
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Three labels show one text: L1 in label_forecolor over a gray shadow and a white highlight
    // label_depth pixels off it (effect 1 raised, 2 sunken; other values leave L2 and L3 where
    // they are).
    void FormLabelCaptionEmbossed(QLabel* L1, QLabel* L2, QLabel* L3, const QString& label_text,
                                  int label_effect, const QColor& label_forecolor, qint16 label_depth);
    // Shows the red underline under the label.
    void 模拟网址下划线(QLabel* label);
    // Starts the first system-information program found on PATH.
    void StartSysInfo();

    // The programs StartSysInfo looks for, in order.
    static const QStringList& 系统信息程序();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* Line2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Form_Load();
    void 排列联系方式();
    bool 是链接(const QObject* object) const;
    void 链接单击(QLabel* label);
    int twipsX(int twips) const;
    int twipsY(int twips) const;
};
