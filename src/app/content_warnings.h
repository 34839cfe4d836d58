#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_content.h"
#include "rename/content_rule.h"
#include "rename/rename_plan.h"

namespace tessaline::app {

// What Preview New Names warns of a row whose new extension does not fit
// what the file holds: "holds a JPEG image". A warning only: the run does
// what it always does. A row's file is read when the row is first shown,
// and the rest of the rows between turns of the event loop, so that a long
// list is previewed as fast as without the warnings.
class ContentWarnings : public QObject {
  Q_OBJECT

 public:
  // `plan` must outlive this object.
  ContentWarnings(const rename::RenamePlan& plan, platform::FileContent& content,
                  QObject* parent = nullptr);

  // The warning of the plan's row `row`; empty when its new name fits, says
  // nothing of the content, or the row is not renamed.
  QString For(std::size_t row);

 signals:
  // More rows' warnings are known.
  void learnt();

 private:
  void LearnSome();
  std::uint32_t Learn(std::size_t row);

  const rename::RenamePlan& m_plan;
  platform::FileContent& m_content;
  rename::ContentRule m_rule;
  // Per row: the content type to warn of, kNoContentType for none, or
  // kNotRead.
  std::vector<std::uint32_t> m_known;
  std::size_t m_next = 0;
  QTimer m_learner;
};

}  // namespace tessaline::app
