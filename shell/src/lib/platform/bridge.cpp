/*
 * Carries JSON text between the page and the shell and checks it against the tables in
 * bridge_messages.inc in both directions. A call enters through `receive`, which parses it, checks
 * id, name and argument in that order, then runs the handler stored by `add_method`; the handler's
 * answer is checked too before it goes out as a reply. Events go the other way: `emit` and `ask`
 * share `event_message`, and the backend gets only text that passed. Handlers must be added before
 * the page calls them, or the call is answered with an error.
 */
#include "platform/bridge.hpp"

#include <memory>

namespace rivo::shell {
namespace {

struct ListedMessage {
  std::string_view name;
  std::string_view shape;  // a JSON type's name: null, boolean, number, string, object, array
  std::string_view answer; // a method's answer, the same way; empty for an event
};

#include "platform/bridge_messages.inc"

// Exact match by linear scan; the result points into the table itself, so nothing is to be freed.
template <std::size_t n>
const ListedMessage *listed(const ListedMessage (&table)[n], std::string_view name) {
  for (const ListedMessage &message : table) {
    if (message.name == name) return &message;
  }
  return nullptr;
}

// A missing node counts as JSON null, so a call that omits its argument suits a method listed as
// taking null.
bool has_shape(JsonNode *node, std::string_view shape) {
  if (node == nullptr || JSON_NODE_HOLDS_NULL(node)) return shape == "null";
  switch (json_node_get_node_type(node)) {
  case JSON_NODE_OBJECT:
    return shape == "object";
  case JSON_NODE_ARRAY:
    return shape == "array";
  case JSON_NODE_VALUE:
    break;
  case JSON_NODE_NULL:
    return shape == "null";
  }
  const GType type = json_node_get_value_type(node);
  if (type == G_TYPE_BOOLEAN) return shape == "boolean";
  if (type == G_TYPE_STRING) return shape == "string";
  return shape == "number"; // json-glib reads numbers as gint64 or gdouble
}

struct node_free {
  void operator()(JsonNode *node) const { json_node_unref(node); }
};
using node_ptr = std::unique_ptr<JsonNode, node_free>;

struct object_unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

std::string text_of(JsonNode *node) {
  gchar *text = json_to_string(node, FALSE);
  std::string out{text};
  g_free(text);
  return out;
}

// {"id": id, key: value}; id is copied, value taken.
std::string reply_text(JsonNode *id, const char *key, JsonNode *value) {
  JsonObject *object = json_object_new();
  json_object_set_member(object, "id",
                         id != nullptr ? json_node_copy(id) : json_node_new(JSON_NODE_NULL));
  json_object_set_member(object, key, value);
  // The root node takes its own reference to the object, so dropping ours leaves the root as sole
  // owner and both go together.
  node_ptr root{json_node_init_object(json_node_alloc(), object)};
  json_object_unref(object);
  return text_of(root.get());
}

std::string error_reply(JsonNode *id, const std::string &message) {
  return reply_text(id, "error", json_node_init_string(json_node_alloc(), message.c_str()));
}

} // namespace

BridgeAnswer BridgeAnswer::value(JsonNode *value) {
  node_ptr owned{value != nullptr ? value : json_node_new(JSON_NODE_NULL)};
  return {true, text_of(owned.get())};
}

BridgeAnswer BridgeAnswer::null() { return {true, "null"}; }

BridgeAnswer BridgeAnswer::error(std::string message) { return {false, std::move(message)}; }

std::size_t Bridge::longest_call() { return k_longest_call; }

// A character outside the basic plane is two UTF-16 units but four bytes, well within the six
// allowed here, so no call of permitted length is refused.
std::size_t Bridge::longest_call_bytes() { return 3 * k_longest_call; }

std::size_t Bridge::longest_answer() { return k_longest_answer; }

// An empty function is refused as well as an unlisted name; adding the same name again replaces
// the earlier handler.
bool Bridge::add_method(std::string_view name, BridgeMethod method) {
  if (listed(k_methods, name) == nullptr || !method) return false;
  m_methods.insert_or_assign(std::string{name}, std::move(method));
  return true;
}

std::optional<std::string> Bridge::event_message(std::string_view event, JsonNode *data,
                                                 bool ask) const {
  // Owned before any check, so the data is freed when the event is refused; `release` below hands
  // it to the object instead.
  node_ptr owned{data != nullptr ? data : json_node_new(JSON_NODE_NULL)};
  const ListedMessage *listed_event = listed(k_events, event);
  if (listed_event == nullptr || !has_shape(owned.get(), listed_event->shape)) return std::nullopt;
  JsonObject *object = json_object_new();
  json_object_set_string_member(object, "event", std::string{event}.c_str());
  json_object_set_member(object, "data", owned.release());
  if (ask) json_object_set_boolean_member(object, "ask", TRUE);
  node_ptr root{json_node_init_object(json_node_alloc(), object)};
  json_object_unref(object);
  return text_of(root.get());
}

bool Bridge::emit(std::string_view event, JsonNode *data) {
  const auto message = event_message(event, data, false);
  if (message) emit_impl(*message);
  return message.has_value();
}

bool Bridge::ask(std::string_view event, JsonNode *data, BridgeAnswered answered) {
  const auto message = event_message(event, data, true);
  if (message) {
    ask_impl(*message, [answered = std::move(answered)](std::optional<std::string> text) {
      // No text and unparsable text both reach the callback as null. The node is freed once the
      // callback returns, so it must copy what it keeps.
      node_ptr answer{text ? json_from_string(text->c_str(), nullptr) : nullptr};
      answered(answer.get());
    });
  }
  return message.has_value();
}

void Bridge::receive(std::string_view message,
                     const std::function<void(std::string)> &reply) const {
  if (message.size() > longest_call_bytes()) {
    reply(error_reply(nullptr, "the call is too long"));
    return;
  }
  std::unique_ptr<JsonParser, object_unref> parser{json_parser_new_immutable()};
  const std::string text{message};
  JsonNode *root = nullptr;
  if (json_parser_load_from_data(parser.get(), text.c_str(), static_cast<gssize>(text.size()),
                                 nullptr)) {
    root = json_parser_get_root(parser.get());
  }
  // Empty text can parse without error and still leave no root, hence the null test first.
  if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) {
    reply(error_reply(nullptr, "not a call"));
    return;
  }
  JsonObject *call = json_node_get_object(root);
  JsonNode *id = json_object_get_member(call, "id");
  // Without a numeric id the reply carries a null one: an id of "7" in quotes is refused this way.
  if (id == nullptr || !has_shape(id, "number")) {
    reply(error_reply(nullptr, "a call needs a number for its id"));
    return;
  }
  JsonNode *name = json_object_get_member(call, "method");
  const char *method_name =
      name != nullptr && has_shape(name, "string") ? json_node_get_string(name) : nullptr;
  const ListedMessage *method = method_name != nullptr ? listed(k_methods, method_name) : nullptr;
  // A name must be both listed and added; failing either gives the same reply.
  const auto found = method != nullptr ? m_methods.find(method->name) : m_methods.end();
  if (found == m_methods.end()) {
    reply(error_reply(id, "no such method"));
    return;
  }
  JsonNode *argument = json_object_get_member(call, "argument");
  if (!has_shape(argument, method->shape)) {
    reply(error_reply(id, std::string{method->name} + " takes " + std::string{method->shape}));
    return;
  }
  // The id and the argument outlive the parser for a method that answers later.
  node_ptr kept_id{json_node_copy(id)};
  node_ptr kept_argument{argument != nullptr ? json_node_copy(argument)
                                             : json_node_new(JSON_NODE_NULL)};
  // `std::function` needs a copyable callable, which a `unique_ptr` capture would prevent, so the
  // id is shared.
  auto shared_id = std::shared_ptr<JsonNode>(kept_id.release(), node_free{});
  const std::string_view answer_shape = method->answer;
  // `kept_argument` is freed when `receive` returns, so a method answering later must first take
  // what it needs from it.
  found->second(kept_argument.get(), [reply, shared_id, answer_shape](BridgeAnswer answer) {
    if (answer.ok) {
      // What the page gets is what the list says, or an error: never a value of another shape.
      node_ptr value{json_from_string(answer.text.c_str(), nullptr)};
      // The null test matters: `has_shape` accepts a null pointer as "null", so unparsable text
      // would otherwise pass for a method listed as answering null.
      reply(value && has_shape(value.get(), answer_shape)
                ? reply_text(shared_id.get(), "value", value.release())
                : error_reply(shared_id.get(),
                              "the shell's answer is not " + std::string{answer_shape}));
    } else {
      reply(error_reply(shared_id.get(), answer.text));
    }
  });
}

} // namespace rivo::shell
