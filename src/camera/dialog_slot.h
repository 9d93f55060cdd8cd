#pragma once
#include <atomic>

namespace camera {

// One kind of dialog on one camera: at most one of it is open at a time, so a second opening
// while one is open (from another thread, or from inside the open one's message loop) is
// refused instead of taking over the first one's state.
//
// Threads: any; the flag is atomic and taken with one exchange.
class DialogSlot {
 public:
  // Holds the slot for one opening, from construction to destruction, when it was free.
  class Claim {
   public:
    explicit Claim(DialogSlot& slot) : m_slot(slot), m_bTaken(!slot.m_bOpen.exchange(true)) {}
    ~Claim() {
      if (m_bTaken) m_slot.m_bOpen = false;
    }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    // false when a dialog of this kind was open already.
    bool Taken() const { return m_bTaken; }

   private:
    DialogSlot& m_slot;
    const bool m_bTaken;
  };

 private:
  std::atomic<bool> m_bOpen{false};
};

}  // namespace camera
