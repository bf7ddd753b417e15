/*
 * Registers one bridge method that checks the question, measures the free bytes afresh on each
 * call and replies once, with either a number or an error text.
 */
#include "platform/storage_room.hpp"

#include "app/free_space.hpp"

#include <string_view>

namespace rivo::shell {

void answer_storage_room(Bridge &bridge, std::string store_folder) {
  bridge.add_method("storageRoom", [folder = std::move(store_folder)](JsonNode *question,
                                                                      const BridgeReply &reply) {
    // The one question there is.
    if (std::string_view{json_node_get_string(question)} != "query") {
      reply(BridgeAnswer::error("storageRoom answers \"query\" only"));
      return;
    }
    const auto bytes = app::available_bytes(folder);
    if (!bytes) {
      reply(BridgeAnswer::error("the data folder cannot be asked"));
      return;
    }
    JsonObject *room = json_object_new();
    json_object_set_double_member(room, "availableBytes", static_cast<double>(*bytes));
    JsonNode *value = json_node_init_object(json_node_alloc(), room);
    // The node holds its own reference to the object, so this gives up only the local one and the
    // object lives on inside the reply's value.
    json_object_unref(room);
    reply(BridgeAnswer::value(value));
  });
}

} // namespace rivo::shell
