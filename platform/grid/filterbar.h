// The filter bar of a grid: shows the active filter as text, switches it off and on, and clears it.
//
// The words it shows a filter in (the word joining two conditions, the names of the operators that are
// words) are standard texts of the translation: the bar names them by the dynamic property
// "standardTextIds", and the window's translation writes them, in the language shown, to its property
// "standardTexts" (lang/translator.h). Until then the bar keeps the grid's own words.
#pragma once

#include "condition.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace grid {

class FilterBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList standardTexts READ StandardTexts WRITE SetStandardTexts)
public:
    explicit FilterBar(QWidget *parent = nullptr);
    void Show(const QString &text, bool active);
    QString Text() const { return label_->text(); }

    // The operators worded by standard texts, in the order of their texts after the joining word.
    static const QList<Op> &WordedOps();
    // The texts of "standardTextIds" in the language shown: the joining word ("и", "and"), then the
    // words of WordedOps(). A list of another length is ignored.
    QStringList StandardTexts() const { return words_; }
    void SetStandardTexts(const QStringList &texts);
    // Two conditions joined: the joining word between blanks; empty until the texts were written.
    QString JoinText() const;
    // The word of a worded operator; empty until the texts were written.
    QString OpText(Op op) const;

signals:
    void ActiveToggled(bool active);
    void ClearRequested();
    void WordsChanged();

private:
    QStringList words_;
    QCheckBox *active_;
    QLabel *label_;
    QToolButton *clear_;
};

} // namespace grid
