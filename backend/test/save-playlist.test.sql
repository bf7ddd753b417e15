-- save_playlist: all of a playlist lands or none of it; saving again replaces, never copies.
begin;
create extension if not exists pgtap;
\ir seed-two-coaches.sql
\set new_list '''aaaaaaaa-3333-4000-8000-00000000000a'''
\set vault '''aaaaaaaa-4444-4000-8000-00000000000a'''
\set bars '''aaaaaaaa-5555-4000-8000-00000000000a'''
select plan(23);

create temp table cases (label text, track jsonb) on commit drop;
insert into cases values
  ('no title', '{"id": "aaaaaaaa-9999-4000-8000-000000000001", "duration": 5, "storage_path": "aaaaaaaa-0000-4000-8000-00000000000a/l/t"}'),
  ('a blank title', '{"id": "aaaaaaaa-9999-4000-8000-000000000002", "title": " ", "duration": 5, "storage_path": "aaaaaaaa-0000-4000-8000-00000000000a/l/t"}'),
  ('a negative duration', '{"id": "aaaaaaaa-9999-4000-8000-000000000003", "title": "T", "duration": -1, "storage_path": "aaaaaaaa-0000-4000-8000-00000000000a/l/t"}'),
  ('no duration', '{"id": "aaaaaaaa-9999-4000-8000-000000000004", "title": "T", "storage_path": "aaaaaaaa-0000-4000-8000-00000000000a/l/t"}'),
  ('audio in another coach''s folder', '{"id": "aaaaaaaa-9999-4000-8000-000000000005", "title": "T", "duration": 5, "storage_path": "bbbbbbbb-0000-4000-8000-00000000000b/l/t"}'),
  ('audio outside any folder', '{"id": "aaaaaaaa-9999-4000-8000-000000000006", "title": "T", "duration": 5, "storage_path": "aaaaaaaa-0000-4000-8000-00000000000a"}'),
  ('no id', '{"title": "T", "duration": 5, "storage_path": "aaaaaaaa-0000-4000-8000-00000000000a/l/t"}');
grant select on cases to authenticated;

set local role authenticated;
set local request.jwt.claims to :'claims_a';

-- One good track beside each bad one: the good one must not stay behind either.
select throws_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :new_list, 'name', 'Vault', 'track_order', jsonb_build_array(:vault)),
    jsonb_build_array(
      jsonb_build_object('id', :vault, 'title', 'Vault', 'duration', 60,
        'storage_path', :coach_a || '/' || :new_list || '/' || :vault),
      track)),
  '22023', null, 'a track with ' || label || ' is refused')
from cases;
select is_empty(format('select 1 from public.playlists where id = %L', :new_list),
  'no playlist is left behind by a refused save');
select is_empty(format('select 1 from public.tracks where id = %L', :vault),
  'no track is left behind by a refused save');

select is(
  public.save_playlist(
    jsonb_build_object('id', :new_list, 'name', 'Vault', 'track_order', jsonb_build_array(:vault, :bars, :vault)),
    jsonb_build_array(
      jsonb_build_object('id', :vault, 'title', 'Vault', 'duration', 60,
        'storage_path', :coach_a || '/' || :new_list || '/' || :vault,
        'start_seconds', 2.5, 'fade_out_seconds', 4, 'tempo_percent', -10, 'gain_offset_db', 1.5),
      jsonb_build_object('id', :bars, 'title', 'Bars', 'duration', 75,
        'storage_path', :coach_a || '/' || :new_list || '/' || :bars),
      jsonb_build_object('id', :vault, 'title', 'Vault', 'duration', 60,
        'storage_path', :coach_a || '/' || :new_list || '/' || :vault))),
  :new_list::uuid, 'a new playlist is saved under its own id');
select results_eq(
  format('select name, track_order, user_id from public.playlists where id = %L', :new_list),
  format('values (%L, %L::jsonb, %L::uuid)', 'Vault', jsonb_build_array(:vault, :bars, :vault), :coach_a),
  'the playlist keeps its name, its order with the repeat, and its owner');
select results_eq(
  format('select id, start_seconds, end_seconds, fade_out_seconds, tempo_percent, gain_offset_db
          from public.tracks where playlist_id = %L order by title desc', :new_list),
  format('values (%L::uuid, 2.5::real, null::real, 4::real, -10::real, 1.5::real), (%L::uuid, null, null, null, null, null)', :vault, :bars),
  'a track listed twice is one row, with its routine settings');

-- Saving the same playlist again replaces it in place.
select lives_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :list_a, 'name', 'Floor A', 'version', 1, 'track_order', jsonb_build_array(:bars)),
    jsonb_build_array(jsonb_build_object('id', :bars, 'title', 'Bars', 'duration', 75,
      'storage_path', :coach_a || '/' || :list_a || '/' || :bars))),
  'a track already in another playlist is saved in this one too');
select results_eq(
  format('select playlist_id from public.tracks where id = %L order by playlist_id', :bars),
  format('values (%L::uuid), (%L::uuid)', :list_a, :new_list),
  'the track stands in both playlists, one row in each');
\set redo '''aaaaaaaa-6666-4000-8000-00000000000a'''
select lives_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :list_a, 'name', 'Floor A, new music', 'version', 2, 'track_order', jsonb_build_array(:redo)),
    jsonb_build_array(jsonb_build_object('id', :redo, 'title', 'Redo', 'duration', 30,
      'storage_path', :coach_a || '/' || :list_a || '/' || :redo))),
  'saving a playlist the coach has replaces it');
select results_eq(
  format('select count(*)::int, min(name), min(track_order::text) from public.playlists where id = %L', :list_a),
  format('values (1, %L, %L)', 'Floor A, new music', jsonb_build_array(:redo)::text),
  'one row, renamed and reordered: no copy');
select results_eq(
  format('select id from public.tracks where playlist_id = %L', :list_a),
  array[:redo::uuid], 'the old tracks are gone, the new ones are there');
select throws_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :list_a, 'name', 'Floor A again', 'version', 3),
    jsonb_build_array((select track from cases where label = 'no title'))),
  '22023', null, 'a refused replacement ...');
select results_eq(
  format('select p.name, t.id from public.playlists p join public.tracks t on t.playlist_id = p.id where p.id = %L', :list_a),
  format('values (%L, %L::uuid)', 'Floor A, new music', :redo),
  '... leaves the saved playlist as it was');

-- Another coach's playlist id cannot be taken over.
set local request.jwt.claims to :'claims_b';
select throws_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :list_a, 'name', 'Mine now'), '[]'),
  '23505', null, 'B cannot save over A''s playlist');

set local role anon;
set local request.jwt.claims to '{"role": "anon"}';
select throws_ok(
  format('select public.save_playlist(%L, %L)', jsonb_build_object('id', :list_a, 'name', 'Anon'), '[]'),
  '42501', null, 'anon cannot save a playlist');

-- Deleting a playlist takes its tracks with it.
set local role authenticated;
set local request.jwt.claims to :'claims_a';
select results_eq(format('delete from public.playlists where id = %L returning id', :new_list),
  array[:new_list::uuid], 'A deletes a playlist');
reset role;
select is_empty(format('select 1 from public.tracks where playlist_id = %L', :new_list),
  'its tracks are gone with it');

select * from finish();
rollback;
