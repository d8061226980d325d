#pragma once

#include <QFrame>

namespace orvia::config_toolkit {

// A frame around one input widget that draws a red border while the input is not valid. It has no meta-object of
// its own, so that style sheets address it as a plain QFrame.
class KvErrorFrame : public QFrame
{
public:
    // The widget becomes the frame's child.
    explicit KvErrorFrame(QWidget *widget, QWidget *parent = nullptr);
    ~KvErrorFrame() override;

    bool isValid() const { return m_valid; }
    void setValid(bool valid);

private:
    bool m_valid = true;
};

} // namespace orvia::config_toolkit
