#pragma once
#include <functional>
#include <mutex>

#include "dialogs/filter_dialog_port.h"

namespace tavro::test {

// A filter block of its own in place of the camera's, for a dialog run on another thread: the
// test reads and sets it between the dialog's acts. Counts the changes the dialog made.
class FakeFilterBlock final : public dialogs::FilterBlockPort {
 public:
  FILTERBLOCK Read() override {
    const std::lock_guard lock(m_mutex);
    return m_block;
  }
  void Change(const std::function<void(FILTERBLOCK&)>& change) override {
    const std::lock_guard lock(m_mutex);
    change(m_block);
    ++m_changes;
  }

  // Sets the block as the camera would, not counted as a change.
  void Set(const FILTERBLOCK& block) {
    const std::lock_guard lock(m_mutex);
    m_block = block;
  }
  int Changes() {
    const std::lock_guard lock(m_mutex);
    return m_changes;
  }

 private:
  std::mutex m_mutex;
  FILTERBLOCK m_block{};
  int m_changes = 0;
};

}  // namespace tavro::test
