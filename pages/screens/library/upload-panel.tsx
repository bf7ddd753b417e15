import { CloudUpload } from "lucide-preact";
import { handlePlayerZoneDrop, importPickedLooseFiles } from "../../library/import";
import { Panel } from "../ui/controls";
import { DropZone } from "./drop-zone-view";

export function UploadPanel() {
  return (
    <Panel class="upload-panel">
      <h2 class="panel-heading orange small-caps">Upload Files &amp; Playlists</h2>
      <DropZone
        name="player"
        class="upload-zone"
        // The import names what it could not take in its own report.
        onDrop={(event) => void handlePlayerZoneDrop(event)}
        onPick={(files) => void importPickedLooseFiles(files)}
      >
        <CloudUpload size={28} class="drop-zone-icon" />
        <p class="drop-zone-line">Drop files and playlists</p>
        <p class="drop-zone-hint">MP3, WAV, M4A</p>
        <p class="drop-zone-hint">Folders become playlists</p>
      </DropZone>
    </Panel>
  );
}
