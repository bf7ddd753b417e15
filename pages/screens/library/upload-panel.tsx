import { CloudUpload } from "lucide-preact";
import { useLibrary } from "../app/app-context";
import { Panel } from "../ui/controls";
import { IMPORTED_FORMATS } from "../../library/import-steps";
import { DropZone } from "./drop-zone-view";

export function UploadPanel() {
  const { imports } = useLibrary();
  return (
    <Panel class="upload-panel">
      <h2 class="panel-heading orange small-caps">Upload Files &amp; Playlists</h2>
      <DropZone
        name="player"
        class="upload-zone"
        // The import names what it could not take in its own report.
        onDrop={(event) => void imports.handlePlayerZoneDrop(event)}
        onPick={(files) => void imports.importPickedLooseFiles(files)}
        onFolder={(drop) => imports.importPlayerDrop(drop)}
      >
        <CloudUpload size={28} class="drop-zone-icon" />
        <p class="drop-zone-line">Drop files and playlists</p>
        <p class="drop-zone-hint">{IMPORTED_FORMATS}</p>
        <p class="drop-zone-hint">Folders become playlists</p>
      </DropZone>
    </Panel>
  );
}
