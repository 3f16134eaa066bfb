import { useCallback, useEffect, useRef, useState } from 'react'
import type { BranchInfo, TagInfo } from '@/lib/branch-info'
import type { CommitInfo } from '@/lib/commit-info'
import { errorMessage } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import { showToast } from '@/lib/show-toast'
import { COMMIT_PAGE_SIZE, LoadedCommits, mayHaveMorePages } from './commit-paging'

/**
 * The branches, tags and paged commits of the history view, and every request for them. Each
 * reply is applied only while the load that asked for it is the latest: a page or a load of
 * another repository, or of an earlier load, changes nothing.
 */
export function useHistoryData(
  repositoryPath: string,
  refreshKey: number,
  onBranchesLoaded?: (branches: BranchInfo[]) => void,
) {
  const [branches, setBranches] = useState<BranchInfo[]>([])
  const [tags, setTags] = useState<TagInfo[]>([])
  const [loaded, setLoaded] = useState(LoadedCommits.empty)
  const [hasMore, setHasMore] = useState(true)
  const [loadingMore, setLoadingMore] = useState(false)
  // Read by requests started between two screen updates, so kept outside the rendered state.
  const latest = useRef({ path: repositoryPath, loaded, hasMore })
  const pagingGuard = useRef(false)
  const loadGuard = useRef(new ReplyGuard())
  const branchesLoaded = useRef(onBranchesLoaded)
  branchesLoaded.current = onBranchesLoaded

  const applyCommits = useCallback((next: LoadedCommits, more: boolean) => {
    latest.current.loaded = next
    latest.current.hasMore = more
    setLoaded(next)
    setHasMore(more)
  }, [])

  const reload = useCallback(async () => {
    const targetPath = latest.current.path
    const isLatestLoad = loadGuard.current.begin()
    try {
      const [branchList, tagList, firstPage] = await Promise.all([
        invoke<BranchInfo[]>('list_branches', { targetPath }),
        invoke<TagInfo[]>('list_tags', { targetPath }),
        invoke<CommitInfo[]>('get_commit_log', { targetPath, maxCount: COMMIT_PAGE_SIZE, skip: 0 }),
      ])
      if (!isLatestLoad()) return
      setBranches(branchList)
      setTags(tagList)
      applyCommits(LoadedCommits.fromFirstPage(firstPage), mayHaveMorePages(firstPage))
      branchesLoaded.current?.(branchList)
    } catch (error) {
      console.error('Failed to load the history:', error)
    }
  }, [applyCommits])

  useEffect(() => {
    latest.current.path = repositoryPath
    void reload()
  }, [repositoryPath, refreshKey, reload])

  const loadMore = useCallback(async () => {
    if (pagingGuard.current || !latest.current.hasMore) return
    pagingGuard.current = true
    setLoadingMore(true)
    const { path: targetPath, loaded: held } = latest.current
    const isSameLoad = loadGuard.current.current()
    try {
      const page = await invoke<CommitInfo[]>('get_commit_log', {
        targetPath,
        maxCount: COMMIT_PAGE_SIZE,
        skip: held.length,
      })
      if (!isSameLoad()) return
      if (page.length === 0) applyCommits(held, false)
      else applyCommits(held.append(page), mayHaveMorePages(page))
    } catch (error) {
      console.error('Failed to load more commits:', error)
      if (isSameLoad()) showToast.error(`コミットの追加取得に失敗しました: ${errorMessage(error)}`)
    } finally {
      pagingGuard.current = false
      setLoadingMore(false)
    }
  }, [applyCommits])

  return { branches, tags, commits: loaded.list, hasMore, loadingMore, reload, loadMore }
}
