#pragma once
#include <cstddef>
#include <memory>

namespace tv {

// A named shared memory section mapped into this process, visible to every process that opens
// the same name. The host name is TAVRO_SHM_NAME when that is set, else the name given.
class SharedMapping {
 public:
  // Opens an existing section; null when none exists or it cannot be mapped.
  static std::unique_ptr<SharedMapping> Open(const char* name);
  // Opens the section, creating it zero-filled with the given size when none exists.
  static std::unique_ptr<SharedMapping> OpenOrCreate(const char* name, std::size_t size);
  ~SharedMapping();

  void* View() const { return view_; }
  std::size_t Size() const { return size_; }

 private:
  SharedMapping(void* view, std::size_t size) : view_(view), size_(size) {}
  void* view_;
  std::size_t size_;
};

}  // namespace tv
