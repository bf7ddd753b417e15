// Looks at what a page posted to a script message handler without converting it: a runaway
// message (megabytes of text) is measured by the script engine and dropped unread.

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {

bool is_text_of_at_most(JSCValue *message, std::size_t characters) {
  if (!jsc_value_is_string(message)) return false;
  object_ptr<JSCValue> length_of{
      jsc_context_evaluate(jsc_value_get_context(message), "(m) => m.length", -1)};
  if (!length_of || !jsc_value_is_function(length_of.get())) return false;
  object_ptr<JSCValue> length{
      jsc_value_function_call(length_of.get(), JSC_TYPE_VALUE, message, G_TYPE_NONE)};
  return length && jsc_value_is_number(length.get()) &&
         jsc_value_to_double(length.get()) <= static_cast<double>(characters);
}

} // namespace rivo::shell::gtk
