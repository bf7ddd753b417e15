// The "Cloud" card of both settings forms: the club's own project, its address and public key,
// checked by the player before they are kept; "Use Local Only" returns the player to local only.
import { useSignal } from "@preact/signals";
import { Cloud } from "lucide-preact";
import { reloadBlocker, windowCloudSetting } from "../../account/cloud-backend-setting";
import { wantsAwake } from "../../desktop/awake";
import { useLibrary, usePlayer } from "../app/app-context";

export function CloudCard({ compact }: { compact: boolean }) {
  const { engine } = usePlayer();
  const { database } = useLibrary();
  const setting = useSignal(
    windowCloudSetting(() =>
      reloadBlocker({
        storing: database.writing.peek() || database.progress.peek()?.task === "storing",
        running: wantsAwake({
          isPlaying: engine.state.isPlaying.peek(),
          countdownActive: engine.state.countdownActive.peek(),
          session: engine.state.session.peek(),
        }),
      }),
    ),
  ).peek();
  const checking = setting.checking.value;
  return (
    <section
      class={`settings-card cloud-setting-card ${compact ? "compact" : ""}`}
      data-cloud-setting
    >
      <h2 class="settings-card-title">
        <span class="settings-tile">
          <Cloud size={compact ? 14 : 18} />
        </span>
        Cloud
      </h2>
      {!setting.available && <p class="remote-note">Only in the player's window.</p>}
      <p class="remote-note" data-cloud-current>
        {setting.current
          ? `Cloud playlists from ${setting.current}`
          : "Local only: no cloud project is set."}
      </p>
      <form
        class="cloud-form"
        onSubmit={(event) => {
          event.preventDefault();
          // The card shows a refusal as its error.
          void setting.connect();
        }}
      >
        <label class="cloud-field">
          <span class="setting-label">Project Address</span>
          <input
            type="url"
            required
            placeholder="https://your-project.supabase.co"
            aria-label="Project Address"
            data-cloud-address
            value={setting.address.value}
            onInput={(event) => (setting.address.value = event.currentTarget.value)}
          />
        </label>
        <label class="cloud-field">
          <span class="setting-label">Public Key</span>
          <input
            type="text"
            required
            autoComplete="off"
            spellcheck={false}
            placeholder="The project's anon or publishable key"
            aria-label="Public Key"
            data-cloud-key
            value={setting.key.value}
            onInput={(event) => (setting.key.value = event.currentTarget.value)}
          />
        </label>
        {setting.error.value && (
          <p class="remote-note remote-error" role="alert" data-cloud-error>
            {setting.error.value}
          </p>
        )}
        <div class="cloud-actions">
          <button type="submit" class="remote-new-code" disabled={checking} data-cloud-connect>
            {checking ? "Checking..." : "Connect"}
          </button>
          {setting.current && (
            <button
              type="button"
              class="remote-new-code"
              disabled={checking}
              data-cloud-local
              onClick={() => void setting.useLocalOnly()}
            >
              Use Local Only
            </button>
          )}
        </div>
      </form>
    </section>
  );
}
