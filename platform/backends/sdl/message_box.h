// Error boxes that neither block the game nor outlive it.
//
// A box is shown by a process of its own (this program again, started for nothing but
// the box): the game goes on under it, answers TERM and INT as always, and the box goes
// when the game goes, however it ends. One box at a time.
#pragma once

#include <sys/types.h>

#include <string>

class TMessageBox {
 public:
  TMessageBox() = default;
  ~TMessageBox();  // closes a box still shown
  TMessageBox(const TMessageBox&) = delete;
  TMessageBox& operator=(const TMessageBox&) = delete;

  // Shows text (UTF-8, wrapped here to a readable width) under title; false when a box
  // is still up (the message is not shown then) or none can be started.
  bool Show(const std::string& title, const std::string& text);
  bool Showing();
  void Close();

 private:
  pid_t FPid = -1;
};

// The text wrapped at spaces into lines of at most width characters (UTF-8 sequences
// count as one); a longer word (a path, say) is broken where it must.
std::string WrapText(const std::string& text, size_t width);
