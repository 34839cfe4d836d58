/*
 * Stands in for the platform dialogs: each call is stored in the vector for its kind, and its
 * answer is taken from the front of the queue for that kind. A test fills the queues before a run
 * and reads the vectors after it.
 */
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dialogs.h"
#include "platform/failure.h"

namespace tessaline::fakes {

// Records every dialog shown and answers from scripted queues. An empty
// queue answers as a user who closes the dialog would: OK, cancel, empty.
class FakeDialogs : public platform::Dialogs {
 public:
  struct Message {
    std::string text;
    std::string title;
    platform::MessageButtons buttons;
    platform::MessageIcon icon;
  };
  struct Prompt {
    std::string prompt;
    std::string title;
    std::string defaultText;
  };
  struct Browse {
    std::string prompt;
    std::string startFolder;
  };

  std::vector<Message> messages;
  std::vector<platform::OpenFileDialogSettings> opens;
  std::vector<Browse> browses;
  std::vector<Prompt> prompts;

  std::deque<platform::MessageAnswer> messageAnswers;
  // A queued Failure is thrown by ShowOpen instead of returned, so a test can make the open dialog
  // fail.
  std::deque<std::variant<std::string, platform::Failure>> openResults;
  std::deque<std::string> browseResults;
  std::deque<std::string> inputResults;

  // Runs while a message is on screen, as a user could act meanwhile.
  std::function<void(const Message&)> onMessage;

  platform::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                      platform::MessageButtons buttons,
                                      platform::MessageIcon icon) override {
    messages.push_back({text, title, buttons, icon});
    // The hook sees the message already recorded and runs before any answer is taken.
    if (onMessage) onMessage(messages.back());
    if (messageAnswers.empty()) {
      // With nothing queued, an OK-only message answers Ok and any other set of buttons answers
      // No.
      return buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok
                                                     : platform::MessageAnswer::No;
    }
    const platform::MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }

  std::string ShowOpen(const platform::OpenFileDialogSettings& settings) override {
    opens.push_back(settings);
    // Nothing queued gives an empty path.
    if (openResults.empty()) return {};
    auto result = std::move(openResults.front());
    openResults.pop_front();
    // The entry is popped before the throw, so the next call takes the next entry.
    if (auto* failure = std::get_if<platform::Failure>(&result)) throw *failure;
    return std::get<std::string>(result);
  }

  std::string BrowseForFolder(const std::string& prompt, const std::string& startFolder) override {
    browses.push_back({prompt, startFolder});
    return Pop(browseResults);
  }

  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override {
    prompts.push_back({prompt, title, defaultText});
    return Pop(inputResults);
  }

  // The error reports among the messages, in order.
  std::vector<std::string> ErrorReports() const {
    std::vector<std::string> reports;
    for (const Message& message : messages) {
      if (message.icon == platform::MessageIcon::Exclamation) reports.push_back(message.text);
    }
    return reports;
  }

 private:
  // An empty queue gives an empty string.
  static std::string Pop(std::deque<std::string>& queue) {
    if (queue.empty()) return {};
    std::string front = std::move(queue.front());
    queue.pop_front();
    return front;
  }
};

}  // namespace tessaline::fakes
