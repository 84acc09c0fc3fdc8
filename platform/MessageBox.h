// The kinds of a modal message box: its icon, its buttons and the answer it gives. The engine
// asks through its host and the window shows it through the dialog seam.
#pragma once

namespace zembro {

enum class MessageIcon { None, Information, Warning, Question, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

} // namespace zembro
