-- A track may stand in several playlists: a duplicated playlist and a queue saved as a playlist
-- keep the tracks' own ids, so a track row is keyed by its playlist and its id together.
-- Saving a playlist also locks its row first, so two saves of one playlist at once run one after
-- the other instead of leaving both saves' tracks under one order.

alter table public.tracks drop constraint tracks_pkey;
alter table public.tracks add primary key (playlist_id, id);
-- The key leads with the playlist, which its own index already covered.
drop index public.tracks_playlist_id_idx;
create index tracks_id_idx on public.tracks (id);

create or replace function public.save_playlist(playlist jsonb, tracks jsonb)
returns uuid
language plpgsql
security invoker
set search_path = ''
as $$
declare
  owner uuid := auth.uid();
  saved_id uuid;
  bad record;
begin
  if owner is null then
    raise exception 'saving a playlist needs a signed-in coach' using errcode = '42501';
  end if;
  if jsonb_typeof(save_playlist.playlist) is distinct from 'object' then
    raise exception 'playlist must be an object' using errcode = '22023';
  end if;
  if jsonb_typeof(save_playlist.tracks) is distinct from 'array' then
    raise exception 'tracks must be an array' using errcode = '22023';
  end if;
  saved_id := (save_playlist.playlist ->> 'id')::uuid;
  if saved_id is null then
    raise exception 'playlist id is missing' using errcode = '22023';
  end if;

  -- Every track is checked before anything is written, so a bad one names itself.
  select t.id, t.title, t.duration, t.storage_path into bad
  from jsonb_populate_recordset(null::public.tracks, save_playlist.tracks) t
  where t.id is null
    or t.title is null or btrim(t.title) = ''
    or t.duration is null or t.duration < 0
    or t.storage_path is null or not starts_with(t.storage_path, owner::text || '/')
  limit 1;
  if found then
    raise exception 'track % is not valid', coalesce(bad.id::text, '(no id)')
      using errcode = '22023',
        detail = case
          when bad.id is null then 'id is missing'
          when bad.title is null or btrim(bad.title) = '' then 'title is missing'
          when bad.duration is null or bad.duration < 0 then 'duration must be 0 or more'
          else 'storage_path must lie in the coach''s own folder'
        end;
  end if;

  -- Locked before its tracks are read or deleted: a second save of this playlist waits here and
  -- then sees the first one's tracks, which it replaces.
  perform 1 from public.playlists p where p.id = saved_id for update;
  if found then
    delete from public.tracks t where t.playlist_id = saved_id;
    update public.playlists p
    set name = save_playlist.playlist ->> 'name',
        track_order = coalesce(save_playlist.playlist -> 'track_order', '[]'::jsonb)
    where p.id = saved_id;
  else
    insert into public.playlists (id, user_id, name, track_order)
    values (
      saved_id,
      owner,
      save_playlist.playlist ->> 'name',
      coalesce(save_playlist.playlist -> 'track_order', '[]'::jsonb)
    );
  end if;

  -- A track listed twice in the playlist is one row, named twice in track_order.
  insert into public.tracks (
    id, playlist_id, user_id, title, duration, storage_path,
    start_seconds, end_seconds, fade_out_seconds, tempo_percent, gain_offset_db
  )
  select distinct on (t.id)
    t.id, saved_id, owner, t.title, t.duration, t.storage_path,
    t.start_seconds, t.end_seconds, t.fade_out_seconds, t.tempo_percent, t.gain_offset_db
  from jsonb_populate_recordset(null::public.tracks, save_playlist.tracks) t;

  return saved_id;
end;
$$;

revoke all on function public.save_playlist(jsonb, jsonb) from public, anon, service_role;
grant execute on function public.save_playlist(jsonb, jsonb) to authenticated;
