#include "app/content_warnings.h"

#include <chrono>
#include <string>

#include "rename/new_name.h"

namespace tessaline::app {

namespace {

constexpr std::uint32_t kNotRead = rename::kNoContentType - 1;

// How long the rows not shown yet are read between two turns of the event
// loop.
constexpr std::chrono::milliseconds kReadingSlice{8};

}  // namespace

ContentWarnings::ContentWarnings(const rename::RenamePlan& plan, platform::FileContent& content,
                                 QObject* parent)
    : QObject(parent), m_plan(plan), m_content(content), m_known(plan.size(), kNotRead) {
  m_learner.setInterval(0);
  connect(&m_learner, &QTimer::timeout, this, &ContentWarnings::LearnSome);
  if (!m_known.empty()) m_learner.start();
}

std::uint32_t ContentWarnings::Learn(std::size_t row) {
  if (m_known[row] != kNotRead) return m_known[row];
  std::uint32_t warned = rename::kNoContentType;
  const rename::PlannedRename planned = m_plan[row];
  if (planned.status == rename::RowStatus::Rename) {
    std::string failure;
    const rename::ContentVerdict verdict =
        m_rule.LookAs(m_content, std::string(planned.path),
                      planned.target.substr(rename::NameStart(planned.path)), failure);
    // A name that is all extension (.csv) says nothing to contradict.
    const bool misfit = verdict.fit == rename::ContentFit::Differs ||
                        verdict.fit == rename::ContentFit::NoExtension;
    if (misfit) warned = verdict.type;
  }
  m_known[row] = warned;
  return warned;
}

QString ContentWarnings::For(std::size_t row) {
  const std::uint32_t type = Learn(row);
  if (type == rename::kNoContentType) return {};
  return QString::fromStdString(rename::HoldsText(m_rule.Type(type)));
}

void ContentWarnings::LearnSome() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + kReadingSlice;
  while (m_next < m_known.size() && Clock::now() < until) Learn(m_next++);
  if (m_next == m_known.size()) m_learner.stop();
  emit learnt();
}

}  // namespace tessaline::app
